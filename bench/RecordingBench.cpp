// Recordings of play: a ten-minute level recorded at the engine's frame times and replayed headless
// (simulated time against the wall clock), and what recording costs the frame: adding a step, and a
// chunk closed about every second with its state hash. Prints the recording's size per minute.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include <benchmark/benchmark.h>

#include "GameLogic.h"
#include "LevelRecording.h"
#include "util/Random.h"

namespace
{
const double kMinutes = 10;

struct Recorded
{
    std::vector<uint8_t> bytes;
    LevelRecording recording;
};

// A bot plays the largest level for ten minutes at the engine's pace (16 or 17 ms a frame), turning
// in spells and dropping every few seconds, slowly enough that the level lasts.
const Recorded& TenMinutes()
{
    static Recorded recorded;
    if (!recorded.bytes.empty())
        return recorded;
    GameConfig config;
    std::memset(&config, 0, sizeof config);
    config.difficulty = 0;
    config.stage = 3;
    config.level = 9;
    config.speed = 1;
    CRandom random(2024), bot(7);
    std::unique_ptr<GameState> state(new GameState());
    CLevelRecorder recorder;
    recorder.Begin(config, random);
    GameLogicInitState(*state, random, config);
    recorder.Flush(*state);
    double time = 0, sinceFlush = 0, turnUntil = 0;
    for (int frame = 0; time < kMinutes * 60 && state->state < kLevelEnded; frame++)
    {
        if (time >= turnUntil)
        {
            const int turn = bot.Get(3);
            state->left_held = turn == 0;
            state->right_held = turn == 1;
            turnUntil = time + bot.GetFloat() * 2;
        }
        state->fire_requested = bot.Get(400) == 0;
        const double step = frame % 3 == 0 ? 0.017 : 0.016;
        recorder.AddFrame(*state, step);
        GameLogicRunLogic(*state, random, step);
        state->play_bounce = state->play_fire = state->play_pop = state->play_star = false;
        time += step;
        sinceFlush += step;
        if (sinceFlush >= 1)
        {
            recorder.Flush(*state);
            sinceFlush = 0;
        }
    }
    recorder.End(*state, kRecordingAbandoned);
    std::printf("recorded %.1f minutes of play, state %u at the end, %zu bytes\n", time / 60, state->state,
        recorder.Bytes().size());
    GameLogicFreeState(*state);
    recorded.bytes = recorder.Bytes();
    LevelRecordingParse(recorded.bytes.data(), recorded.bytes.size(), recorded.recording, nullptr);
    return recorded;
}

void BM_ReplayTenMinutes(benchmark::State& bench)
{
    const Recorded& recorded = TenMinutes();
    double simulated = 0, real = 0;
    for (auto _ : bench)
    {
        const auto start = std::chrono::steady_clock::now();
        const RecordingReplay replay = LevelRecordingReplay(recorded.recording);
        real += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += replay.simulated_time;
        if (!replay.matched)
            bench.SkipWithError("the replay does not meet its hashes");
    }
    bench.counters["simulated/real"] = simulated / real;
    bench.counters["frames"] = recorded.recording.frame_count;
    bench.counters["bytes/min"] = double(recorded.bytes.size()) / (simulated / bench.iterations() / 60);
}
BENCHMARK(BM_ReplayTenMinutes)->Unit(benchmark::kMillisecond);

// Adding a step; every 60th step closes a chunk with the hash of the largest level.
void BM_RecordFrame(benchmark::State& bench)
{
    GameConfig config;
    std::memset(&config, 0, sizeof config);
    config.difficulty = 2;
    config.stage = 3;
    config.level = 9;
    CRandom random(3);
    std::unique_ptr<GameState> state(new GameState());
    CLevelRecorder recorder;
    recorder.Begin(config, random);
    GameLogicInitState(*state, random, config);
    unsigned frame = 0;
    for (auto _ : bench)
    {
        state->left_held = (frame / 90) % 3 == 0;
        recorder.AddFrame(*state, frame % 3 == 0 ? 0.017 : 0.016);
        if (++frame % 60 == 0)
            recorder.Flush(*state);
        // A recorder stops at its size limit; start again well before it.
        if (recorder.Bytes().size() > 8u * 1024u * 1024u)
            recorder.Begin(config, random);
    }
    GameLogicFreeState(*state);
}
BENCHMARK(BM_RecordFrame);

// Closing a chunk alone, for the worst frame: the hash of the largest level at its start.
void BM_RecordFlush(benchmark::State& bench)
{
    GameConfig config;
    std::memset(&config, 0, sizeof config);
    config.difficulty = 2;
    config.stage = 3;
    config.level = 9;
    CRandom random(3);
    std::unique_ptr<GameState> state(new GameState());
    CLevelRecorder recorder;
    recorder.Begin(config, random);
    GameLogicInitState(*state, random, config);
    for (auto _ : bench)
    {
        recorder.AddFrame(*state, 0.016);
        recorder.Flush(*state);
        if (recorder.Bytes().size() > 8u * 1024u * 1024u)
            recorder.Begin(config, random);
    }
    GameLogicFreeState(*state);
}
BENCHMARK(BM_RecordFlush)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
