/*
 * Checks CRandom against known outputs and against its own fields. A constructor prefills the
 * 1024-byte mBuffer and XORs generator output over it, which advances mSeed; Get and GetFloat then
 * read big-endian words at mPosition and refill once the bytes run out. The tests read and set
 * these fields directly to predict the next draw. The default constructor takes its seed from the
 * static sGenericSeed, which the last test leaves changed for later generators.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <numeric>
#include <string>

#include "util/Random.h"

namespace
{
struct KnownSeed
{
    int seed;
    uint8_t first_bytes[8];
    int32_t seed_after_fill;
};

TEST(Random, KnownSeedsFillTheBufferAsDocumented)
{
    const KnownSeed cases[] = {
        { 107, { 234, 169, 76, 29, 93, 222, 252, 223 }, 200962252 },
        { 0, { 55, 173, 162, 5, 178, 48, 146, 168 }, 656673585 }, // zero is replaced by 2^31 - 4
        { 1, { 189, 141, 182, 236, 227, 12, 118, 7 }, 1928592452 },
    };
    for (const KnownSeed& c : cases)
    {
        SCOPED_TRACE(c.seed);
        CRandom r(c.seed);
        EXPECT_EQ(0, std::memcmp(r.mBuffer, c.first_bytes, 8));
        EXPECT_EQ(c.seed_after_fill, r.mSeed);
        EXPECT_EQ(0u, r.mPosition);
    }
}

// The second row can be checked against seed 1, whose state is 1928592452: 2147483646 is -1 modulo
// 2^31 - 1, so it gives 2147483647 - 1928592452 = 218891195.
TEST(Random, FillAdvancesThePositiveStateBy512Steps)
{
    // seed * 48271^512 mod (2^31 - 1), computed independently.
    const struct
    {
        int seed;
        int32_t state;
    } cases[] = { { 12345, 1470109298 }, { 2147483646, 218891195 } };
    for (const auto& c : cases)
    {
        CRandom r(c.seed);
        EXPECT_EQ(c.state, r.mSeed) << c.seed;
    }
}

// The first word of seed 107 is made of the bytes 234, 169, 76, 29, or 3936963613: its remainder
// by 100 is 13, and divided by 2^32 it is the float below.
TEST(Random, Seed107GivesTheTutorialSequence)
{
    CRandom r(107);
    const int expected[] = { 13, 15, 42, 20, 89 };
    for (int e : expected)
        EXPECT_EQ(e, r.Get(100));

    CRandom f(107);
    EXPECT_DOUBLE_EQ(0.9166457720566541, f.GetFloat());
}

TEST(Random, SameSeedSameSequence)
{
    CRandom a(424242), b(424242);
    // Each round reads eight bytes, so 600 rounds use 4800 and cross several refills.
    for (int i = 0; i < 600; ++i)
    {
        ASSERT_EQ(a.Get(1000 + i), b.Get(1000 + i));
        ASSERT_EQ(a.GetFloat(), b.GetFloat());
    }
    std::vector<int> va(50), vb(50);
    std::iota(va.begin(), va.end(), 0);
    vb = va;
    a.Shuffle(va, 1);
    b.Shuffle(vb, 1);
    EXPECT_EQ(va, vb);
}

TEST(Random, BytesConsumedPerCall)
{
    CRandom r(5);
    // Even a range of one takes a whole word; from 65536 up a fifth byte is added.
    EXPECT_EQ(0, r.Get(1));
    EXPECT_EQ(4u, r.mPosition);
    r.Get(65535);
    EXPECT_EQ(8u, r.mPosition);
    r.Get(65536);
    EXPECT_EQ(13u, r.mPosition);
    r.GetFloat();
    EXPECT_EQ(17u, r.mPosition);
}

// The lowest bit of the fifth byte picks m or its mirror n - m - 1: with n = 70000, m = 12 becomes
// 69987.
TEST(Random, LargeRangeMirrorsOnAnEvenFifthByte)
{
    CRandom r(99);
    for (int i = 0; i < 200; ++i)
    {
        const int n = 70000 + i * 1013;
        const uint32_t p = r.mPosition;
        // Stops before a draw that would refill mBuffer, since the expected value is read from the
        // present bytes.
        if (p + 5 > 1024)
            break;
        const uint32_t word = (uint32_t(r.mBuffer[p]) << 24) | (uint32_t(r.mBuffer[p + 1]) << 16)
            | (uint32_t(r.mBuffer[p + 2]) << 8) | r.mBuffer[p + 3];
        const int m = static_cast<int>(word % uint32_t(n));
        const int expected = (r.mBuffer[p + 4] & 1) ? m : n - m - 1;
        ASSERT_EQ(expected, r.Get(n));
    }
}

TEST(Random, RefillHappensExactlyWhenTheBufferRunsOut)
{
    CRandom r(31337);
    // 256 draws of four bytes use exactly 1024 and leave the refill to the next call.
    for (int i = 0; i < 256; ++i)
        r.Get(6);
    EXPECT_EQ(1024u, r.mPosition);

    // A copy refilled by hand predicts what the next Get must do to r.
    CRandom refilled = r;
    refilled.FillBuffer();
    // The refill XORs over the old bytes, so it depends on them as well as on the state.
    EXPECT_NE(0, std::memcmp(refilled.mBuffer, r.mBuffer, 1024));

    const uint32_t word = (uint32_t(refilled.mBuffer[0]) << 24) | (uint32_t(refilled.mBuffer[1]) << 16)
        | (uint32_t(refilled.mBuffer[2]) << 8) | refilled.mBuffer[3];
    EXPECT_EQ(static_cast<int>(word % 1000u), r.Get(1000));
    EXPECT_EQ(4u, r.mPosition);
    EXPECT_EQ(refilled.mSeed, r.mSeed);
    EXPECT_EQ(0, std::memcmp(refilled.mBuffer, r.mBuffer, 1024));
}

TEST(Random, GetFloatStaysBelowOne)
{
    CRandom r(3);
    // All-ones bytes give the largest word; the result must still be below 1.
    std::memset(r.mBuffer, 0xFF, 4);
    r.mPosition = 0;
    const double top = r.GetFloat();
    EXPECT_LT(top, 1.0);
    EXPECT_DOUBLE_EQ(4294967295.0 / 4294967296.0, top);
    for (int i = 0; i < 5000; ++i)
    {
        const double f = r.GetFloat();
        ASSERT_GE(f, 0.0);
        ASSERT_LT(f, 1.0);
    }
}

TEST(Random, GetZeroThrowsItsIdentifierAndConsumesNothing)
{
    CRandom r(8);
    r.Get(10);
    try
    {
        r.Get(0);
        FAIL() << "Get(0) returned";
    }
    catch (const char* id)
    {
        EXPECT_STREQ("{7C59ED93-7B31-46ea-BAE3-A553AD8AF47C}", id);
    }
    // Still the four bytes of Get(10).
    EXPECT_EQ(4u, r.mPosition);
}

TEST(Random, ShufflePermutesAndConsumesOneGetPerElement)
{
    CRandom r(17);
    std::vector<std::string> items = { "a", "b", "c", "d", "e", "f", "g", "h" };
    std::vector<std::string> sorted = items;
    r.Shuffle(items, 2);
    EXPECT_EQ(64u, r.mPosition); // two passes of eight four-byte draws
    std::vector<std::string> check = items;
    std::sort(check.begin(), check.end());
    EXPECT_EQ(sorted, check);

    std::vector<int> empty;
    r.Shuffle(empty, 3);
    EXPECT_EQ(64u, r.mPosition);
    EXPECT_TRUE(empty.empty());
}

TEST(Random, DefaultConstructionTakesConsecutiveSeeds)
{
    CRandom::sGenericSeed = 107;
    CRandom a;
    EXPECT_EQ(108, CRandom::sGenericSeed);
    CRandom b;
    EXPECT_EQ(109, CRandom::sGenericSeed);
    EXPECT_NE(a.mSeed, b.mSeed);

    // Same generator output as CRandom(107), over the default constructor's other prefill.
    CRandom seeded(107);
    EXPECT_EQ(seeded.mSeed, a.mSeed);
    for (unsigned i = 0; i < 1024; ++i)
    {
        // The generator's output is the same in both buffers, so XORing them cancels it and leaves
        // the two prefills.
        const uint8_t prefills = static_cast<uint8_t>(i - 107) ^ static_cast<uint8_t>(107 + i);
        ASSERT_EQ(prefills, a.mBuffer[i] ^ seeded.mBuffer[i]) << i;
    }

    // The counter wraps as a 32-bit value, and a negative seed still gives a state in range.
    CRandom::sGenericSeed = INT_MAX;
    CRandom last;
    EXPECT_EQ(INT_MIN, CRandom::sGenericSeed);
    CRandom negative;
    EXPECT_GT(negative.mSeed, 0);
    EXPECT_LT(negative.mSeed, INT_MAX);
}
} // namespace
