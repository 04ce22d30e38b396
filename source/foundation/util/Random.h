// The game's deterministic random generator: every random choice goes through it.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// A byte-buffered Park-Miller generator; the same seed always gives the same sequence.
class CRandom
{
public:
    // Seeds from sGenericSeed and advances it, so back-to-back generators differ.
    CRandom();
    // Seeds from the given value; used where a level must look the same every time.
    explicit CRandom(int seed);
    // Nothing to release.
    ~CRandom() { }

    // Stirs 1024 new bytes into the buffer and rewinds to its start.
    void FillBuffer();
    // Returns an integer in 0..n-1; throws its site's GUID string when n is 0.
    int Get(int n);
    // Returns a double in [0, 1): 32 random bits divided by 2^32.
    double GetFloat();
    // Shuffles the items in place, passes times over the whole vector.
    template <typename T> void Shuffle(std::vector<T>& items, int passes);

    // The seed of the next default-constructed generator; set from the clock at start-up.
    static int32_t sGenericSeed;

    uint8_t mBuffer[1024]; // pool of random bytes handed out one by one
    uint32_t mPosition; // index of the next byte to hand out; 1024 means exhausted
    int32_t mSeed; // state of the underlying generator

private:
    // Returns the next byte, refilling the buffer first when it is exhausted.
    uint8_t GetByte();
    // Returns the next four bytes assembled big-endian.
    uint32_t GetWord();
};

template <typename T> void CRandom::Shuffle(std::vector<T>& items, int passes)
{
    const int size = static_cast<int>(items.size());
    for (int pass = 0; pass < passes; ++pass)
    {
        for (int j = 0; j < size; ++j)
        {
            int k = Get(size);
            std::swap(items[k], items[j]);
        }
    }
}
