// The mixer's cost on the device thread: eight sounding effects mixed into 1024-frame stereo buffers,
// beside the floor of a plain loop that adds a single effect into such a buffer.
#include "KestrelMacSound.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

constexpr uint32_t kFrames = 1024;
constexpr double kBufferSeconds = double(kFrames) / 44100.0;

CSoundData* MakeEffect(uint32_t frames, uint32_t seed)
{
    std::vector<int16_t> pcm(frames);
    for (uint32_t i = 0; i < frames; ++i)
        pcm[i] = int16_t(12000.0 * std::sin(0.01 * (i + 1) * (seed + 1)));
    const WAVEFORMATEX format { 1, 1, 44100, 88200, 2, 16 };
    return new CSoundData(&format, pcm.data(), unsigned(2 * frames));
}

// Nanoseconds per output frame, and how many times faster than the audio plays (the share of the buffer's
// real-time duration spent mixing is its inverse).
void Report(benchmark::State& state)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
    state.counters["ns_per_frame"] = benchmark::Counter(double(state.iterations()) * kFrames * 1e-9,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"]
        = benchmark::Counter(double(state.iterations()) * kBufferSeconds, benchmark::Counter::kIsRate);
}

// Eight effects of a few seconds, in both groups, some looping, at steady volumes: the usual buffer.
void BM_MixEightEffects(benchmark::State& state)
{
    CSoundEngine engine;
    std::vector<CSoundData*> sounds;
    for (uint32_t i = 0; i < 8; ++i)
    {
        sounds.push_back(MakeEffect(44100 * 3 + i * 1000, i));
        engine.Play(sounds.back(), (i % 2 ? 2 : 1) | (i < 4 ? 16 : 0));
    }
    std::vector<float> samples(2 * kFrames);
    AudioBuffer buffer { 2, uint32_t(samples.size() * 4), samples.data() };
    AudioBufferList list { 1, &buffer };
    for (auto _ : state)
    {
        std::fill(samples.begin(), samples.end(), 0.0f);
        engine.FillBuffer(&list);
        benchmark::DoNotOptimize(samples.data());
        // Keep eight sounding: restart the ones that ended.
        if (engine.mPlayingCount < 8)
        {
            state.PauseTiming();
            for (uint32_t i = engine.mPlayingCount; i < 8; ++i)
                engine.Play(sounds[i], 1);
            state.ResumeTiming();
        }
    }
    Report(state);
    for (CSoundData* s : sounds)
        s->RemoveRef();
}
BENCHMARK(BM_MixEightEffects);

// The same while the master and both groups are fading (the ramps in double precision).
void BM_MixEightEffectsFading(benchmark::State& state)
{
    CSoundEngine engine;
    std::vector<CSoundData*> sounds;
    for (uint32_t i = 0; i < 8; ++i)
    {
        sounds.push_back(MakeEffect(44100 * 3, i));
        engine.Play(sounds.back(), (i % 2 ? 2 : 1) | 16);
    }
    std::vector<float> samples(2 * kFrames);
    AudioBuffer buffer { 2, uint32_t(samples.size() * 4), samples.data() };
    AudioBufferList list { 1, &buffer };
    for (auto _ : state)
    {
        for (int g = 0; g < 3; ++g)
        {
            engine.mCurrentVolume[g] = 0.0f;
            engine.mTargetVolume[g] = 1.0f;
        }
        std::fill(samples.begin(), samples.end(), 0.0f);
        engine.FillBuffer(&list);
        benchmark::DoNotOptimize(samples.data());
    }
    Report(state);
    for (CSoundData* s : sounds)
        s->RemoveRef();
}
BENCHMARK(BM_MixEightEffectsFading);

// The floor: one effect added into a zeroed stereo buffer by a plain loop.
void BM_FloorAddOneEffect(benchmark::State& state)
{
    CSoundData* sound = MakeEffect(44100 * 3, 0);
    std::vector<float> samples(2 * kFrames);
    uint32_t offset = 0;
    for (auto _ : state)
    {
        std::fill(samples.begin(), samples.end(), 0.0f);
        const float* in = sound->mSamples + offset;
        float* out = samples.data();
        for (uint32_t i = 0; i < kFrames; ++i)
        {
            out[2 * i] += in[i];
            out[2 * i + 1] += in[i];
        }
        benchmark::DoNotOptimize(samples.data());
        offset = (offset + kFrames) % (sound->mFrameCount - kFrames);
    }
    Report(state);
    sound->RemoveRef();
}
BENCHMARK(BM_FloorAddOneEffect);

} // namespace

BENCHMARK_MAIN();
