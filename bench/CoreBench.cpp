// Game-core benchmarks: the logic's worst case (the ring round the world cleared, 500 balls loose on
// the largest level) and the burst case, 60 frames each with their mean and worst frame, a table by
// loose-ball count, level start-up on a fresh state, and our broadphase against Box2D's on the same
// recorded motion, interleaved repetition by repetition. Frame times are the thread's processor time
// (the wall clock is printed beside it). Prints a summary with the ratios at the end,
// and hashes of the simulated state so a change meant to be exact can be checked against the last.
//   core_bench --profile-worst-case   runs only the worst case's 60 frames once (for callgrind);
//   core_bench --profile-burst-case   the same for the burst case
//   core_bench --profile-innermost-case [N]  the same with the N innermost loose (500, the searched costliest)
//   core_bench --fingerprints         prints only the hashes (pairs, and 600 frames of each case)
// Instructions per frame: bash bench/callgrind-frames.sh (callgrind, one dump per frame)
//   core_bench --search-worst-case    searches which balls loose make the costliest frames
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <box2d/b2_broad_phase.h>

#include "GameConfig.h"
#include "GameLogic.h"
#include "KestrelCollisions.h"
#include "util/Random.h"

namespace
{
typedef std::chrono::steady_clock Clock;

const double kFrame = 1.0 / 60;
const int kFrames = 60;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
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

double Radius2(const GameState::Ball* ball)
{
    return ball->position.x * ball->position.x + ball->position.y * ball->position.y;
}

// The largest level with the ring round the world dug out.
void DigRing(GameState& state, CRandom& random)
{
    std::memset(static_cast<void*>(&state), 0, sizeof state);
    GameLogicInitState(state, random, LargestLevel());
    for (unsigned int i = state.ball_count; i-- > 0;)
    {
        GameState::Ball* ball = state.balls[i];
        if (!ball->world && Radius2(ball) < 0.13 * 0.13)
            DestroyBall(state, ball);
    }
    state.freed_star_count = 0;
}

// The worst case: the ring dug out and everything outside it released, up to the logic's limit of
// 500 loose balls; they all fall inward at once and pile up on the world.
void PrepareRingCleared(GameState& state, CRandom& random)
{
    DigRing(state, random);
    for (unsigned int i = 0; i < state.ball_count; i++)
        ReleaseBall(state, state.balls[i]);
}

// For the table by count: the ring dug out and only the `loose` innermost balls outside it let go,
// so every count falls onto the world at once; the rest stay fixed where they are.
void PrepareInnermostLoose(GameState& state, CRandom& random, unsigned int loose)
{
    DigRing(state, random);
    std::vector<GameState::Ball*> order;
    for (unsigned int i = 0; i < state.ball_count; i++)
        if (!state.balls[i]->world)
            order.push_back(state.balls[i]);
    std::stable_sort(order.begin(), order.end(),
        [](const GameState::Ball* a, const GameState::Ball* b) { return Radius2(a) < Radius2(b); });
    for (size_t k = 0; k < order.size() && k < loose; k++)
    {
        order[k]->fixed = false;
        order[k]->support_ccw = order[k]->support_cw = order[k]->support_inward = false;
        state.moving_count++;
    }
}

// For the search of the worst case: the ring dug out and `loose` of the balls outside it let go, the
// first ones in the order the key gives (smallest key first); the rest stay fixed.
template <class Key> void PrepareLooseBy(GameState& state, CRandom& random, unsigned int loose, Key key)
{
    DigRing(state, random);
    std::vector<GameState::Ball*> order;
    for (unsigned int i = 0; i < state.ball_count; i++)
        if (!state.balls[i]->world)
            order.push_back(state.balls[i]);
    std::stable_sort(order.begin(), order.end(),
        [&](const GameState::Ball* a, const GameState::Ball* b) { return key(a) < key(b); });
    for (size_t k = 0; k < order.size() && k < loose; k++)
    {
        order[k]->fixed = false;
        order[k]->support_ccw = order[k]->support_cw = order[k]->support_inward = false;
        state.moving_count++;
    }
}

// FNV-1a over everything play depends on (the propagation's visit counters are scratch and left
// out). It reads a little more than GameStateHash, the dropper's speeds and the freed stars too, and
// keeps the values earlier runs of this bench printed.
struct StateHash
{
    uint64_t value = 1469598103934665603ull;
    void Bytes(const void* data, size_t size)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; i++)
            value = (value ^ bytes[i]) * 1099511628211ull;
    }
    template <typename T> void Add(const T& v) { Bytes(&v, sizeof v); }
    void Frame(const GameState& state)
    {
        Add(state.state);
        Add(state.ball_count);
        Add(state.moving_count);
        Add(state.stars_remaining);
        Add(state.bubbles_remaining);
        Add(state.dropper_angle);
        Add(state.dropper_distance);
        Add(state.dropper_target);
        Add(state.refill_timer);
        Add(state.clear_timer);
        Add(state.dropper_count);
        for (unsigned int i = 0; i < state.dropper_count; i++)
        {
            Add(state.dropper_queue[i].position);
            Add(state.dropper_queue[i].speed);
            Add(state.dropper_queue[i].color);
        }
        for (unsigned int i = 0; i < state.ball_count; i++)
        {
            const GameState::Ball* ball = state.balls[i];
            Add(uint32_t(ball - state.ball_storage));
            Add(ball->position);
            Add(ball->velocity);
            const bool flags[8] = { ball->fixed, ball->world, ball->has_star, ball->queued, ball->landed,
                ball->support_ccw, ball->support_cw, ball->support_inward };
            Add(flags);
            Add(ball->color);
            Add(ball->neighbor_count);
            for (unsigned int j = 0; j < ball->neighbor_count; j++)
                Add(uint32_t(ball->neighbors[j] - state.ball_storage));
        }
        Add(state.burst_count);
        for (unsigned int i = 0; i < state.burst_count; i++)
        {
            Add(state.bursts[i].position);
            Add(state.bursts[i].progress);
        }
        Add(state.freed_star_count);
        for (unsigned int i = 0; i < state.freed_star_count; i++)
            Add(state.freed_stars[i].position);
        const bool sounds[4] = { state.play_bounce, state.play_fire, state.play_pop, state.play_star };
        Add(sounds);
    }
};

double Mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0 : sum / double(values.size());
}

double Largest(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// Frame times of one run of a scenario: the thread's processor time, and the wall clock.
struct FrameRun
{
    std::vector<double> times, wall;
    double Mean() const { return ::Mean(times); }
    double Worst() const { return Largest(times); }
};

// Processor time of this thread: on a shared machine the wall clock also counts the time the thread
// waited for a core, which says nothing about the logic.
double ThreadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

FrameRun RunFrames(GameState& state, CRandom& random, int frames, StateHash* hash = nullptr)
{
    FrameRun run;
    run.times.reserve(size_t(frames));
    run.wall.reserve(size_t(frames));
    for (int f = 0; f < frames; f++)
    {
        const Clock::time_point start = Clock::now();
        const double cpuStart = ThreadSeconds();
        GameLogicRunLogic(state, random, kFrame);
        run.times.push_back(ThreadSeconds() - cpuStart);
        run.wall.push_back(Seconds(start, Clock::now()));
        if (hash != nullptr)
            hash->Frame(state);
    }
    return run;
}

// Per scenario: the mean of each repetition's 60-frame mean, the worst frame seen, the median of
// the repetitions' means, and how many balls were loose at the start.
struct ScenarioFigures
{
    std::vector<double> means, wallMeans;
    double worst = 0, wallWorst = 0;
    unsigned int loose = 0;
    void Add(const FrameRun& run)
    {
        means.push_back(run.Mean());
        worst = std::max(worst, run.Worst());
        wallMeans.push_back(::Mean(run.wall));
        wallWorst = std::max(wallWorst, Largest(run.wall));
    }
};
ScenarioFigures gBurst;
ScenarioFigures gWorst;
std::map<unsigned int, ScenarioFigures> gByCount; // by loose-ball count

void BM_BurstCase(benchmark::State& bench)
{
    std::unique_ptr<GameState> state(new GameState());
    for (auto _ : bench)
    {
        CRandom random(1);
        PrepareBurst(*state, random);
        const FrameRun run = RunFrames(*state, random, kFrames);
        gBurst.Add(run);
        bench.SetIterationTime(run.Mean());
        GameLogicFreeState(*state);
    }
    bench.counters["worst_ms"] = gBurst.worst * 1e3;
}
BENCHMARK(BM_BurstCase)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

void BM_WorstCase_RingCleared(benchmark::State& bench)
{
    std::unique_ptr<GameState> state(new GameState());
    for (auto _ : bench)
    {
        CRandom random(11);
        PrepareRingCleared(*state, random);
        gWorst.loose = state->moving_count;
        const FrameRun run = RunFrames(*state, random, kFrames);
        gWorst.Add(run);
        bench.SetIterationTime(run.Mean());
        GameLogicFreeState(*state);
    }
    bench.counters["loose"] = gWorst.loose;
    bench.counters["worst_ms"] = gWorst.worst * 1e3;
}
BENCHMARK(BM_WorstCase_RingCleared)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(15);

void BM_ScalingByLooseBalls(benchmark::State& bench)
{
    const unsigned int count = unsigned(bench.range(0));
    ScenarioFigures& figures = gByCount[count];
    std::unique_ptr<GameState> state(new GameState());
    for (auto _ : bench)
    {
        CRandom random(11);
        PrepareInnermostLoose(*state, random, count);
        figures.loose = state->moving_count;
        const FrameRun run = RunFrames(*state, random, kFrames);
        figures.Add(run);
        bench.SetIterationTime(run.Mean());
        GameLogicFreeState(*state);
    }
    bench.counters["loose"] = figures.loose;
    bench.counters["worst_ms"] = figures.worst * 1e3;
}
BENCHMARK(BM_ScalingByLooseBalls)
    ->Arg(100)
    ->Arg(200)
    ->Arg(300)
    ->Arg(400)
    ->Arg(500)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(8);

std::vector<double> gInits;

// Level start-up as the game does it: a freshly allocated, zero-filled record each time.
void BM_InitFreshState(benchmark::State& bench)
{
    const GameConfig config = LargestLevel();
    int seed = 1;
    for (auto _ : bench)
    {
        std::unique_ptr<GameState> state(new GameState());
        CRandom random(seed++);
        const Clock::time_point start = Clock::now();
        GameLogicInitState(*state, random, config);
        const double t = Seconds(start, Clock::now());
        bench.SetIterationTime(t);
        gInits.push_back(t);
        GameLogicFreeState(*state);
    }
}
BENCHMARK(BM_InitFreshState)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

// Recorded motion: the worst case above; one entry per ball per frame. A repetition replays all of it.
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
    PrepareRingCleared(*state, random);
    // Follow the storage records, so a ball keeps its object even when the pool reorders.
    std::vector<GameState::Ball*> tracked;
    for (unsigned int i = 0; i < state->ball_count; i++)
        tracked.push_back(state->balls[i]);
    recording.balls = unsigned(tracked.size());
    for (int f = 0; f < 300; f++)
    {
        GameLogicRunLogic(*state, random, kFrame);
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
// in metres with a fixed 0.1 margin, so the world is scaled to make a ball one unit across. With
// SkipResting, proxies whose ball did not move are not touched, as a world skips sleeping bodies.
template <bool SkipResting> struct Box2DStepper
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
            if (SkipResting && frame[i].x == current[i].x && frame[i].y == current[i].y)
                continue;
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

bool gSamePairs = false;
unsigned long gPairsPerStep = 0;
unsigned long gRestingPerStep = 0;
// Hash of our pairs in list order over the whole recording: a faster broadphase must keep it.
uint64_t gOrderHash = 1469598103934665603ull;

// All three must report exactly the same overlapping pairs at every step.
bool SamePairsEveryStep(const Recording& recording)
{
    OursStepper ours(recording);
    Box2DStepper<false> box2d(recording);
    Box2DStepper<true> box2dSkipping(recording);
    unsigned long total = 0, resting = 0;
    for (size_t f = 0; f < recording.frames.size(); f++)
    {
        const std::vector<CPoint>& frame = recording.frames[f];
        std::vector<std::pair<unsigned int, unsigned int>> a, b, c;
        ours.Step(frame,
            [&](unsigned int i, unsigned int j)
            {
                a.push_back({ i, j });
                gOrderHash = (gOrderHash ^ ((uint64_t(i) << 32) | j)) * 1099511628211ull;
            });
        box2d.Step(frame, [&](unsigned int i, unsigned int j) { b.push_back({ i, j }); });
        box2dSkipping.Step(frame, [&](unsigned int i, unsigned int j) { c.push_back({ i, j }); });
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        std::sort(c.begin(), c.end());
        if (a != b || a != c)
            return false;
        total += a.size();
        if (f > 0)
            for (unsigned int i = 0; i < recording.balls; i++)
                resting += frame[i].x == recording.frames[f - 1][i].x
                    && frame[i].y == recording.frames[f - 1][i].y;
    }
    gPairsPerStep = total / recording.frames.size();
    gRestingPerStep = resting / (recording.frames.size() - 1);
    return true;
}

// Seconds per step of one replay of the recording (the stepper is built outside the timing).
template <typename Stepper> double ReplayOnce(const Recording& recording)
{
    std::unique_ptr<Stepper> stepper(new Stepper(recording));
    unsigned long count = 0;
    const Clock::time_point start = Clock::now();
    for (size_t f = 1; f < recording.frames.size(); f++)
        stepper->Step(recording.frames[f], [&](unsigned int, unsigned int) { count++; });
    const double t = Seconds(start, Clock::now());
    benchmark::DoNotOptimize(count);
    return t / double(recording.frames.size() - 1);
}

std::vector<double> gOurs, gBox2DAll, gBox2DSkipping;

// One repetition replays the recording through all three, in an order that rotates, so load drift on
// a shared machine falls on each alike; the ratios come from the medians.
void BM_BroadphaseInterleaved(benchmark::State& bench)
{
    const Recording& recording = RecordedMotion();
    unsigned int rotation = 0;
    for (auto _ : bench)
    {
        double sum = 0;
        for (unsigned int k = 0; k < 3; k++)
        {
            double t = 0;
            switch ((rotation + k) % 3)
            {
            case 0:
                gOurs.push_back(t = ReplayOnce<OursStepper>(recording));
                break;
            case 1:
                gBox2DAll.push_back(t = ReplayOnce<Box2DStepper<false>>(recording));
                break;
            default:
                gBox2DSkipping.push_back(t = ReplayOnce<Box2DStepper<true>>(recording));
                break;
            }
            sum += t;
        }
        rotation++;
        bench.SetIterationTime(sum);
    }
    bench.counters["ours_us"] = Median(gOurs) * 1e6;
    bench.counters["box2d_all_us"] = Median(gBox2DAll) * 1e6;
    bench.counters["box2d_skip_us"] = Median(gBox2DSkipping) * 1e6;
}
BENCHMARK(BM_BroadphaseInterleaved)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30);

enum Scenario
{
    kRingCleared,
    kBurst,
    kInnermost
};

// Loose balls of the innermost case; 500 is the searched costliest.
unsigned int gInnermostLoose = 500;

// The state a scenario starts from, with the seed each has always used.
void PrepareScenario(Scenario scenario, GameState& state, CRandom& random)
{
    if (scenario == kRingCleared)
        PrepareRingCleared(state, random);
    else if (scenario == kBurst)
        PrepareBurst(state, random);
    else
        PrepareInnermostLoose(state, random, gInnermostLoose);
}

unsigned int ScenarioSeed(Scenario scenario)
{
    return scenario == kBurst ? 1 : 11;
}

// The state hashed after every frame of a scenario.
uint64_t ScenarioFingerprint(Scenario scenario, int frames)
{
    std::unique_ptr<GameState> state(new GameState());
    CRandom random(ScenarioSeed(scenario));
    PrepareScenario(scenario, *state, random);
    StateHash hash;
    hash.Frame(*state);
    RunFrames(*state, random, frames, &hash);
    GameLogicFreeState(*state);
    return hash.value;
}

// Needs the pair order of the recording worked out first (SamePairsEveryStep).
void PrintFingerprints()
{
    std::printf("  our pairs in list order over the recording hash to %016llx\n",
        static_cast<unsigned long long>(gOrderHash));
    std::printf("  state hashed after every frame: worst case 600 frames %016llx, burst case 600 frames %016llx, "
                "innermost 500 loose 600 frames %016llx\n",
        static_cast<unsigned long long>(ScenarioFingerprint(kRingCleared, 600)),
        static_cast<unsigned long long>(ScenarioFingerprint(kBurst, 600)),
        static_cast<unsigned long long>(ScenarioFingerprint(kInnermost, 600)));
}

void PrintScenario(const char* name, const ScenarioFigures& figures, const char* goal)
{
    std::printf("  %s%s:\n"
                "    processor time: mean %.3f ms (median of repetitions %.3f ms), worst frame %.3f ms\n"
                "    wall clock:     mean %.3f ms (median of repetitions %.3f ms), worst frame %.3f ms\n",
        name, goal, Mean(figures.means) * 1e3, Median(figures.means) * 1e3, figures.worst * 1e3,
        Mean(figures.wallMeans) * 1e3, Median(figures.wallMeans) * 1e3, figures.wallWorst * 1e3);
}
} // namespace

// Which balls loose make the costliest frames of the largest level: the ring dug out and a count of
// the balls outside it let go, chosen by several rules (the innermost, the outermost, a wedge of the
// disc, at random), each run for 60 frames; prints every candidate and the costliest by worst frame.
int SearchWorstCase()
{
    struct Rule
    {
        const char* name;
        std::function<double(const GameState::Ball*)> key;
    };
    const Rule rules[] = {
        { "innermost", [](const GameState::Ball* b) { return Radius2(b); } },
        { "outermost", [](const GameState::Ball* b) { return -Radius2(b); } },
        { "wedge", [](const GameState::Ball* b) { return std::atan2(b->position.y, b->position.x); } },
        { "random",
            [](const GameState::Ball* b)
            {
                // A fixed scramble of the ball's place: the same choice every run.
                uint64_t h
                    = uint64_t(b->position.x * 1e6) * 0x9E3779B97F4A7C15ull ^ uint64_t(b->position.y * 1e6);
                h ^= h >> 29;
                h *= 0xBF58476D1CE4E5B9ull;
                return double(h >> 11);
            } },
    };
    std::printf("worst-case search, largest level, ring dug out, 60 frames each (processor time)\n"
                "  rule        loose   mean ms   worst ms\n");
    std::unique_ptr<GameState> state(new GameState());
    const char* worstRule = "";
    unsigned int worstLoose = 0;
    double worstFrame = 0, worstMean = 0;
    for (const Rule& rule : rules)
        for (unsigned int loose = 100; loose <= 500; loose += 50)
        {
            CRandom random(11);
            PrepareLooseBy(*state, random, loose, rule.key);
            const unsigned int moving = state->moving_count;
            const FrameRun run = RunFrames(*state, random, kFrames);
            GameLogicFreeState(*state);
            std::printf(
                "  %-10s  %5u   %7.3f   %8.3f\n", rule.name, moving, run.Mean() * 1e3, run.Worst() * 1e3);
            if (run.Worst() > worstFrame)
            {
                worstFrame = run.Worst();
                worstMean = run.Mean();
                worstRule = rule.name;
                worstLoose = moving;
            }
        }
    std::printf("costliest: %s %u loose, mean %.3f ms, worst frame %.3f ms\n", worstRule, worstLoose,
        worstMean * 1e3, worstFrame * 1e3);
    return 0;
}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; i++)
        if (std::strcmp(argv[i], "--search-worst-case") == 0)
            return SearchWorstCase();
    for (int i = 1; i < argc; i++)
    {
        const struct
        {
            const char* option;
            const char* name;
            Scenario scenario;
        } profiles[] = {
            { "--profile-worst-case", "worst", kRingCleared },
            { "--profile-burst-case", "burst", kBurst },
            { "--profile-innermost-case", "innermost", kInnermost },
        };
        for (const auto& profile : profiles)
        {
            if (std::strcmp(argv[i], profile.option) != 0)
                continue;
            if (profile.scenario == kInnermost && i + 1 < argc)
                gInnermostLoose = unsigned(std::atoi(argv[i + 1]));
            std::unique_ptr<GameState> state(new GameState());
            CRandom random(ScenarioSeed(profile.scenario));
            PrepareScenario(profile.scenario, *state, random);
            const unsigned int loose = state->moving_count;
            StateHash hash;
            RunFrames(*state, random, kFrames, &hash);
            std::printf("%s case, %u loose, %d frames: state hash %016llx\n", profile.name, loose, kFrames, static_cast<unsigned long long>(hash.value));
            GameLogicFreeState(*state);
            return 0;
        }
        if (std::strcmp(argv[i], "--fingerprints") == 0)
        {
            SamePairsEveryStep(RecordedMotion());
            PrintFingerprints();
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    gSamePairs = SamePairsEveryStep(RecordedMotion());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nSummary (times per 1/60 s frame of GameLogicRunLogic, %d frames a repetition)\n", kFrames);
    if (!gWorst.means.empty())
    {
        char name[96];
        std::snprintf(name, sizeof name, "worst case, ring cleared, %u loose, largest level", gWorst.loose);
        PrintScenario(name, gWorst, " (goals: mean 2 ms, worst 4 ms)");
    }
    if (!gBurst.means.empty())
        PrintScenario("burst case, largest level", gBurst, " (goal: mean 0.5 ms)");
    if (!gByCount.empty())
    {
        std::printf("  by loose-ball count (the innermost balls outside the dug ring let go):\n"
                    "    loose   mean ms   worst ms   (processor time)\n");
        for (const auto& entry : gByCount)
            std::printf("    %5u   %7.3f   %8.3f\n", entry.second.loose, Mean(entry.second.means) * 1e3,
                entry.second.worst * 1e3);
    }
    if (!gInits.empty())
        std::printf("  GameLogicInitState on a fresh state, largest level: median %.3f ms, worst %.3f ms "
                    "(goal 1 ms)\n",
            Median(gInits) * 1e3, *std::max_element(gInits.begin(), gInits.end()) * 1e3);
    if (!gOurs.empty() && !gBox2DAll.empty() && !gBox2DSkipping.empty())
        std::printf("  broadphase on %u recorded balls (%lu at rest a step), %lu overlapping pairs a step, "
                    "same pairs "
                    "every step: %s\n"
                    "    medians of %zu interleaved repetitions: ours %.1f us/step, Box2D moving every proxy "
                    "%.1f us/step, "
                    "Box2D skipping resting proxies %.1f us/step\n"
                    "    Box2D / ours: every proxy moved %.2f, resting skipped %.2f (goal at least 1.5)\n",
            RecordedMotion().balls, gRestingPerStep, gPairsPerStep, gSamePairs ? "yes" : "NO", gOurs.size(),
            Median(gOurs) * 1e6, Median(gBox2DAll) * 1e6, Median(gBox2DSkipping) * 1e6,
            Median(gBox2DAll) / Median(gOurs), Median(gBox2DSkipping) / Median(gOurs));
    PrintFingerprints();
    return gSamePairs ? 0 : 1;
}
