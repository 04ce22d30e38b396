// Game-core benchmarks: the busiest frame of the largest level, level start-up, and our broadphase
// against Box2D's on the same recorded motion. Prints a summary with the ratios at the end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <box2d/b2_broad_phase.h>

#include "Game.h"
#include "GameLogic.h"
#include "KestrelCollisions.h"
#include "util/Random.h"

namespace
{
typedef std::chrono::steady_clock Clock;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

GameConfig LargestLevel()
{
    GameConfig config;
    std::memset(&config, 0, sizeof config);
    config.difficulty = 2;
    config.stage = 3;
    config.level = 9;
    config.speed = 1;
    return config;
}

GameState::Ball* BallAt(GameState& state, double x, double y)
{
    for (unsigned int i = 0; i < state.ball_count; i++)
    {
        GameState::Ball* ball = state.balls[i];
        const double dx = ball->position.x - x, dy = ball->position.y - y;
        if (dx * dx + dy * dy < 1e-6)
            return ball;
    }
    return nullptr;
}

// The largest level with a line of three bubbles of one colour running out from the world; the
// outer one is loose and at rest, so the next step settles it and bursts the three, which releases
// everything that hung on them.
void PrepareBurst(GameState& state, CRandom& random)
{
    std::memset(static_cast<void*>(&state), 0, sizeof state);
    GameLogicInitState(state, random, LargestLevel());
    const double w = 0.04 * 1.00001;
    GameState::Ball* line[3] = { BallAt(state, 2 * w, 0), BallAt(state, 3 * w, 0), BallAt(state, 4 * w, 0) };
    for (GameState::Ball* ball : line)
        ball->color = 12; // not among the level's eleven, so exactly these three burst
    line[2]->fixed = false;
    state.moving_count++;
}

struct FrameFigures
{
    double total = 0, worst = 0;
    unsigned long frames = 0;
    unsigned long released = 0, scenarios = 0;
} gFirstTen, gFirstSecond;

double gInitTotal = 0;
unsigned long gInits = 0;

void BM_BusiestFrames(benchmark::State& bench)
{
    const int frames = int(bench.range(0));
    FrameFigures& figures = frames <= 10 ? gFirstTen : gFirstSecond;
    std::unique_ptr<GameState> state(new GameState());
    int seed = 1;
    for (auto _ : bench)
    {
        CRandom random(seed++);
        PrepareBurst(*state, random);
        double used = 0;
        for (int f = 0; f < frames; f++)
        {
            const Clock::time_point start = Clock::now();
            GameLogicRunLogic(*state, random, 1.0 / 60);
            const double t = Seconds(start, Clock::now());
            if (f == 0)
                figures.released += state->moving_count;
            used += t;
            figures.worst = std::max(figures.worst, t);
        }
        figures.total += used;
        figures.frames += unsigned(frames);
        figures.scenarios++;
        bench.SetIterationTime(used / frames);
        GameLogicFreeState(*state);
    }
    bench.counters["worst_ms"] = figures.worst * 1e3;
    bench.counters["loose_after_first_frame"] = double(figures.released) / double(figures.scenarios);
}
BENCHMARK(BM_BusiestFrames)
    ->Arg(10)
    ->Arg(60)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

void BM_InitLargestLevel(benchmark::State& bench)
{
    std::unique_ptr<GameState> state(new GameState());
    const GameConfig config = LargestLevel();
    int seed = 1;
    for (auto _ : bench)
    {
        std::memset(static_cast<void*>(state.get()), 0, sizeof *state);
        CRandom random(seed++);
        const Clock::time_point start = Clock::now();
        GameLogicInitState(*state, random, config);
        const double t = Seconds(start, Clock::now());
        bench.SetIterationTime(t);
        gInitTotal += t;
        gInits++;
        GameLogicFreeState(*state);
    }
}
BENCHMARK(BM_InitLargestLevel)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Recorded motion: the largest level with a hole dug round the world, so several hundred balls fall
// inward and settle; one entry per ball per frame. An iteration replays all of it.
struct Recording
{
    unsigned int balls = 0;
    std::vector<std::vector<CPoint>> frames;
};

const Recording& RecordedMotion()
{
    static Recording recording;
    if (!recording.frames.empty())
        return recording;
    std::unique_ptr<GameState> state(new GameState());
    CRandom random(11);
    GameLogicInitState(*state, random, LargestLevel());
    std::vector<GameState::Ball*> ring;
    for (unsigned int i = state->ball_count; i-- > 0;)
    {
        GameState::Ball* ball = state->balls[i];
        const double r2 = ball->position.x * ball->position.x + ball->position.y * ball->position.y;
        if (!ball->world && r2 < 0.13 * 0.13)
            DestroyBall(*state, ball);
    }
    for (unsigned int i = 0; i < state->ball_count; i++)
        ReleaseBall(*state, state->balls[i]);
    // Follow the storage records, so a ball keeps its object even when the pool reorders.
    std::vector<GameState::Ball*> tracked;
    for (unsigned int i = 0; i < state->ball_count; i++)
        tracked.push_back(state->balls[i]);
    recording.balls = unsigned(tracked.size());
    for (int f = 0; f < 300; f++)
    {
        GameLogicRunLogic(*state, random, 1.0 / 60);
        std::vector<CPoint> frame;
        for (GameState::Ball* ball : tracked)
            frame.push_back(ball->position);
        recording.frames.push_back(frame);
    }
    GameLogicFreeState(*state);
    return recording;
}

bool TightOverlap(const CPoint& a, const CPoint& b)
{
    const double r = kBallTouchingRadius;
    return a.x - r < b.x + r && b.x - r < a.x + r && a.y - r < b.y + r && b.y - r < a.y + r;
}

// Our broadphase: move every box, read the candidate list.
struct OursStepper
{
    CKestrelCollisions collisions;
    explicit OursStepper(const Recording& recording)
        : collisions(1, recording.balls)
    {
        collisions.EnableCollisionType(0, 0, true);
        for (unsigned int i = 0; i < recording.balls; i++)
        {
            collisions.AllocateObject(0, i, nullptr);
            collisions.SetObjectBounds(i, recording.frames[0][i], kBallTouchingRadius);
            collisions.SetObjectEnabled(i, true);
        }
    }
    template <typename Sink> void Step(const std::vector<CPoint>& frame, Sink sink)
    {
        for (unsigned int i = 0; i < frame.size(); i++)
            collisions.SetObjectBounds(i, frame[i], kBallTouchingRadius);
        for (CKestrelCollisions::iterator it = collisions.begin(); it != collisions.end(); ++it)
            sink((*it).first, (*it).second);
    }
};

// Box2D's broadphase used as its world uses it: move the proxies, add the new pairs it finds, keep
// the pairs whose fat boxes still overlap, and report those whose tight boxes overlap. Box2D works
// in metres with a fixed 0.1 margin, so the world is scaled to make a ball one unit across.
struct Box2DStepper
{
    static constexpr float kScale = 25.0f;
    b2BroadPhase broadphase;
    std::vector<int32> proxies;
    std::vector<CPoint> current;
    std::vector<std::pair<unsigned int, unsigned int>> pairs;
    std::unordered_set<uint64_t> known;

    static b2AABB Box(const CPoint& p)
    {
        b2AABB box;
        const float r = float(kBallTouchingRadius) * kScale;
        box.lowerBound.Set(float(p.x) * kScale - r, float(p.y) * kScale - r);
        box.upperBound.Set(float(p.x) * kScale + r, float(p.y) * kScale + r);
        return box;
    }
    explicit Box2DStepper(const Recording& recording)
    {
        known.reserve(16384);
        current = recording.frames[0];
        for (unsigned int i = 0; i < recording.balls; i++)
            proxies.push_back(broadphase.CreateProxy(Box(current[i]), reinterpret_cast<void*>(uintptr_t(i))));
        broadphase.UpdatePairs(this);
    }
    void AddPair(void* a, void* b)
    {
        unsigned int i = unsigned(reinterpret_cast<uintptr_t>(a)),
                     j = unsigned(reinterpret_cast<uintptr_t>(b));
        if (i > j)
            std::swap(i, j);
        if (known.insert((uint64_t(i) << 32) | j).second)
            pairs.push_back({ i, j });
    }
    template <typename Sink> void Step(const std::vector<CPoint>& frame, Sink sink)
    {
        for (unsigned int i = 0; i < frame.size(); i++)
        {
            const b2Vec2 displacement(
                float(frame[i].x - current[i].x) * kScale, float(frame[i].y - current[i].y) * kScale);
            broadphase.MoveProxy(proxies[i], Box(frame[i]), displacement);
            current[i] = frame[i];
        }
        broadphase.UpdatePairs(this);
        size_t kept = 0;
        for (size_t k = 0; k < pairs.size(); k++)
        {
            const std::pair<unsigned int, unsigned int> pair = pairs[k];
            if (!broadphase.TestOverlap(proxies[pair.first], proxies[pair.second]))
            {
                known.erase((uint64_t(pair.first) << 32) | pair.second);
                continue;
            }
            pairs[kept++] = pair;
            if (TightOverlap(current[pair.first], current[pair.second]))
                sink(pair.first, pair.second);
        }
        pairs.resize(kept);
    }
};

double gOursStep = 0, gBox2DStep = 0;
bool gSamePairs = false;
unsigned long gPairsPerStep = 0;
// Hash of our pairs in list order over the whole recording: a faster broadphase must keep it.
uint64_t gOrderHash = 1469598103934665603ull;

// Both broadphases must report exactly the same overlapping pairs at every step.
bool SamePairsEveryStep(const Recording& recording)
{
    OursStepper ours(recording);
    Box2DStepper box2d(recording);
    unsigned long total = 0;
    for (const std::vector<CPoint>& frame : recording.frames)
    {
        std::vector<std::pair<unsigned int, unsigned int>> a, b;
        ours.Step(frame,
            [&](unsigned int i, unsigned int j)
            {
                a.push_back({ i, j });
                gOrderHash = (gOrderHash ^ ((uint64_t(i) << 32) | j)) * 1099511628211ull;
            });
        box2d.Step(frame, [&](unsigned int i, unsigned int j) { b.push_back({ i, j }); });
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        if (a != b)
            return false;
        total += a.size();
    }
    gPairsPerStep = total / recording.frames.size();
    return true;
}

template <typename Stepper> void RunRecording(benchmark::State& bench, double& perStep)
{
    const Recording& recording = RecordedMotion();
    double total = 0;
    unsigned long steps = 0;
    for (auto _ : bench)
    {
        bench.PauseTiming();
        std::unique_ptr<Stepper> stepper(new Stepper(recording));
        bench.ResumeTiming();
        unsigned long count = 0;
        const Clock::time_point start = Clock::now();
        for (size_t f = 1; f < recording.frames.size(); f++)
            stepper->Step(recording.frames[f], [&](unsigned int, unsigned int) { count++; });
        const double t = Seconds(start, Clock::now());
        benchmark::DoNotOptimize(count);
        bench.SetIterationTime(t);
        total += t;
        steps += recording.frames.size() - 1;
        bench.PauseTiming();
        stepper.reset();
        bench.ResumeTiming();
    }
    perStep = total / double(steps);
    bench.counters["balls"] = recording.balls;
    bench.counters["us_per_step"] = perStep * 1e6;
}

void BM_BroadphaseOurs(benchmark::State& bench)
{
    RunRecording<OursStepper>(bench, gOursStep);
}
BENCHMARK(BM_BroadphaseOurs)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BroadphaseBox2D(benchmark::State& bench)
{
    RunRecording<Box2DStepper>(bench, gBox2DStep);
}
BENCHMARK(BM_BroadphaseBox2D)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    gSamePairs = SamePairsEveryStep(RecordedMotion());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nSummary\n");
    if (gFirstTen.frames > 0)
        std::printf(
            "  busiest frames, largest level after a burst by the world (%lu loose after the first frame):\n"
            "    first 10 frames: mean %.3f ms, worst %.3f ms (goal 1 ms)\n",
            gFirstTen.released / std::max(1ul, gFirstTen.scenarios), gFirstTen.total / gFirstTen.frames * 1e3,
            gFirstTen.worst * 1e3);
    if (gFirstSecond.frames > 0)
        std::printf("    first 60 frames: mean %.3f ms, worst %.3f ms\n",
            gFirstSecond.total / gFirstSecond.frames * 1e3, gFirstSecond.worst * 1e3);
    if (gInits > 0)
        std::printf(
            "  GameLogicInitState, largest level: %.3f ms (goal under 2 ms)\n", gInitTotal / gInits * 1e3);
    if (gOursStep > 0 && gBox2DStep > 0)
        std::printf(
            "  broadphase on %u recorded balls, %lu overlapping pairs a step, same pairs every step: %s\n"
            "    ours %.1f us/step, Box2D %.1f us/step, Box2D / ours = %.2f (goal at least 1.5)\n",
            RecordedMotion().balls, gPairsPerStep, gSamePairs ? "yes" : "NO", gOursStep * 1e6,
            gBox2DStep * 1e6, gBox2DStep / gOursStep);
    std::printf("  our pairs in list order over the recording hash to %016llx\n",
        static_cast<unsigned long long>(gOrderHash));
    return gSamePairs ? 0 : 1;
}
