// Feeds arbitrary bytes to the WAV reader; an accepted sound is then mixed, looping, into a few buffers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "KestrelMacSound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CSoundData* sound = KestrelSound_LoadWAVData(data, unsigned(size));
    if (sound == nullptr)
        return 0;
    if (sound->mFrameCount > 0 && (sound->mSamples[0] != sound->mSamples[0] || sound->mSamples[0] < -1.0f
            || sound->mSamples[sound->mFrameCount - 1] > 1.0f))
        __builtin_trap(); // every sample is a number from -1 to 1
    CSoundEngine engine;
    engine.Play(sound, 1 | 16);
    engine.Play(sound, 2);
    sound->RemoveRef();
    std::vector<float> samples(2 * 256);
    AudioBuffer buffer { 2, uint32_t(samples.size() * 4), samples.data() };
    AudioBufferList list { 1, &buffer };
    for (int i = 0; i < 3; ++i)
        engine.FillBuffer(&list);
    return 0;
}
