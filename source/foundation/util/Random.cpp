/*
 * Makes random bytes in blocks of 1024 and builds integers and fractions from them. A constructor
 * first lays down a ramp that depends on the seed, then FillBuffer XORs generator output over it.
 * GetByte hands the bytes out in order and refills when they run out, so an added or removed draw
 * shifts the results that follow.
 */
#include "util/Random.h"

#include <ctime>

// Taken from the calendar clock before any game code runs; wraps as a 32-bit value.
int32_t CRandom::sGenericSeed = static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr)));

CRandom::CRandom()
{
    mSeed = sGenericSeed;
    // Added as unsigned so that passing the largest int32_t wraps instead of overflowing.
    sGenericSeed = static_cast<int32_t>(static_cast<uint32_t>(sGenericSeed) + 1u);
    const unsigned low = static_cast<uint32_t>(mSeed) & 0xFF;
    // This ramp falls with the seed's low byte while the explicit-seed one rises, so equal seeds
    // can give different sequences in the two constructors.
    for (unsigned i = 0; i < 1024; ++i)
        mBuffer[i] = static_cast<uint8_t>(i - low);
    FillBuffer();
}

CRandom::CRandom(int seed)
{
    mSeed = seed;
    const unsigned low = static_cast<uint32_t>(seed) & 0xFF;
    for (unsigned i = 0; i < 1024; ++i)
        mBuffer[i] = static_cast<uint8_t>(low + i);
    FillBuffer();
}

void CRandom::FillBuffer()
{
    mPosition = 0;
    int32_t s = mSeed;
    // Zero would reproduce itself at each step, leaving the buffer unstirred.
    if (s == 0)
        s = 2147483644;
    for (unsigned k = 0; k < 1024; k += 2)
    {
        // Schrage's method keeps every product inside 32 bits, negative states included.
        const int32_t hi = s / 44488;
        const int32_t lo = s - hi * 44488;
        const int32_t c = 48271 * lo - 3399 * hi;
        const uint32_t bits = static_cast<uint32_t>(c);
        const uint8_t b0 = bits & 0xFF;
        const uint8_t b1 = (bits >> 8) & 0xFF;
        const uint8_t b2 = (bits >> 16) & 0xFF;
        const uint8_t b3 = (bits >> 24) & 0xFF;
        // XOR keeps the earlier contents in play, so the buffer must be filled before the first
        // call. From s = 1, c is 48271 (0xBC8F), and the pair is XORed with 0xBC and 0x8F.
        mBuffer[k] ^= b1 ^ b2;
        mBuffer[k + 1] ^= b3 ^ b0;
        s = c >= 0 ? c : c + 2147483647;
    }
    mSeed = s;
}

uint8_t CRandom::GetByte()
{
    if (mPosition >= 1024)
        FillBuffer();
    return mBuffer[mPosition++];
}

uint32_t CRandom::GetWord()
{
    uint32_t r = 0;
    for (int i = 0; i < 4; ++i)
        r = (r << 8) | GetByte();
    return r;
}

int CRandom::Get(int n)
{
    if (n == 0)
        throw "{7C59ED93-7B31-46ea-BAE3-A553AD8AF47C}";
    const uint32_t range = static_cast<uint32_t>(n);
    uint32_t r = GetWord() % range;
    // Small ranges use four bytes and larger ones five, so n also affects how far the sequence
    // advances.
    if (range <= 65535)
        return static_cast<int>(r);
    // Mirroring half the results spreads the modulo bias of large ranges over both ends.
    if (GetByte() & 1)
        return static_cast<int>(r);
    return static_cast<int>(range - r - 1);
}

double CRandom::GetFloat()
{
    return GetWord() * 2.3283064365386963e-10;
}
