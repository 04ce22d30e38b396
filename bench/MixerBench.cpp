// The mixer's cost on the device thread: eight sounding effects mixed into 1024-frame stereo buffers,
// beside two floors: a plain loop that adds a single effect into such a buffer, and a vectorised loop
// that does the mixer's work with nothing else (eight streams read, scaled, summed and added into
// the buffer), so bound by memory. The ratios to the floors are printed at the end.
#include "KestrelMacSound.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

constexpr uint32_t kFrames = 1024;
constexpr double kBufferSeconds = double(kFrames) / 44100.0;

CSoundData* MakeEffect(uint32_t frames, uint32_t seed, double amplitude = 12000.0)
{
    std::vector<int16_t> pcm(frames);
    for (uint32_t i = 0; i < frames; ++i)
        pcm[i] = int16_t(amplitude * std::sin(0.01 * (i + 1) * (seed + 1)));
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

// Eight effects of a few seconds, in both groups, some looping, at steady volumes: the usual buffer. Loud
// (their sum goes well past full scale, so the bus's limiter acts), quiet (the sum stays under its
// ceiling and the limiter only looks), or quiet and placed across the view.
void BM_MixEightEffects(benchmark::State& state, bool loud, bool placed)
{
    CSoundEngine engine;
    std::vector<CSoundData*> sounds;
    for (uint32_t i = 0; i < 8; ++i)
    {
        sounds.push_back(MakeEffect(44100 * 3 + i * 1000, i, loud ? 12000.0 : 3000.0));
        const unsigned flags = (i % 2 ? 2 : 1) | (i < 4 ? 16 : 0);
        if (placed)
            engine.Play(sounds.back(), flags, 1.0, -0.9 + 0.25 * i);
        else
            engine.Play(sounds.back(), flags);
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
BENCHMARK_CAPTURE(BM_MixEightEffects, quiet, false, false);
BENCHMARK_CAPTURE(BM_MixEightEffects, quiet_placed, false, true);
BENCHMARK_CAPTURE(BM_MixEightEffects, loud_limited, true, false);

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

// The floor of the mixer's own work: the same eight streams as BM_MixEightEffects, each advancing
// a buffer at a time through its few seconds, scaled by its volume, summed and added into both
// channels of the buffer, four frames at a time.
void BM_FloorEightSourcesVectorised(benchmark::State& state)
{
    std::vector<CSoundData*> sounds;
    std::vector<uint32_t> offsets;
    float volumes[8];
    for (uint32_t i = 0; i < 8; ++i)
    {
        sounds.push_back(MakeEffect(44100 * 3 + i * 1000, i));
        offsets.push_back(0);
        volumes[i] = 1.0f - 0.05f * float(i);
    }
    std::vector<float> samples(2 * kFrames);
    for (auto _ : state)
    {
        std::fill(samples.begin(), samples.end(), 0.0f);
        const float* in[8];
        for (uint32_t s = 0; s < 8; ++s)
            in[s] = sounds[s]->mSamples + offsets[s];
        float* out = samples.data();
#if defined(__SSE2__)
        __m128 gain[8];
        for (uint32_t s = 0; s < 8; ++s)
            gain[s] = _mm_set1_ps(volumes[s]);
        for (uint32_t i = 0; i < kFrames; i += 4)
        {
            __m128 sum = _mm_mul_ps(_mm_loadu_ps(in[0] + i), gain[0]);
            for (uint32_t s = 1; s < 8; ++s)
                sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(in[s] + i), gain[s]));
            float* frame = out + 2 * i;
            _mm_storeu_ps(frame, _mm_add_ps(_mm_loadu_ps(frame), _mm_unpacklo_ps(sum, sum)));
            _mm_storeu_ps(frame + 4, _mm_add_ps(_mm_loadu_ps(frame + 4), _mm_unpackhi_ps(sum, sum)));
        }
#else
        for (uint32_t i = 0; i < kFrames; ++i)
        {
            float sum = in[0][i] * volumes[0];
            for (uint32_t s = 1; s < 8; ++s)
                sum += in[s][i] * volumes[s];
            out[2 * i] += sum;
            out[2 * i + 1] += sum;
        }
#endif
        benchmark::DoNotOptimize(samples.data());
        for (uint32_t s = 0; s < 8; ++s)
            offsets[s] = (offsets[s] + kFrames) % (sounds[s]->mFrameCount - kFrames);
    }
    Report(state);
    for (CSoundData* s : sounds)
        s->RemoveRef();
}
BENCHMARK(BM_FloorEightSourcesVectorised);

// The console report, keeping each benchmark's processor time per buffer for the ratios (on a shared machine
// the wall clock also counts waiting for a core).
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& reports) override
    {
        for (const Run& run : reports)
            if (run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(reports);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto time = [&](const char* name)
    {
        const auto found = reporter.times.find(name);
        return found == reporter.times.end() ? 0.0 : found->second;
    };
    const double mix = time("BM_MixEightEffects/quiet"), fading = time("BM_MixEightEffectsFading");
    const double placed = time("BM_MixEightEffects/quiet_placed"),
                 loud = time("BM_MixEightEffects/loud_limited");
    const double one = time("BM_FloorAddOneEffect"), eight = time("BM_FloorEightSourcesVectorised");
    std::printf("\nSummary (processor time per 1024-frame stereo buffer)\n");
    if (mix > 0 && eight > 0)
        std::printf("  eight effects / vectorised eight-source floor: %.2f (steady), %.2f (fading)\n",
            mix / eight, fading > 0 ? fading / eight : 0.0);
    if (mix > 0 && one > 0)
        std::printf("  eight effects / one-effect floor: %.2f\n", mix / one);
    if (mix > 0 && placed > 0 && loud > 0)
        std::printf(
            "  placed / centred: %.2f; loud through the limiter / quiet: %.2f\n", placed / mix, loud / mix);
    return 0;
}
