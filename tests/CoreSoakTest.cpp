// A bot plays random input over many levels and checks the level's invariants after every frame.
// The short run is part of the suite; a long run is asked for on the command line:
//   core_soak_test --gtest_filter=CoreSoak.LongRun --soak-minutes=10000 [--soak-seed=N]
// --soak-fingerprint prints a hash of the level after every frame, folded over the run, so a change
// meant to keep the simulation exact can be checked against the build before it. The pinned
// fingerprint does the same for a fixed set of levels in every run of the suite.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "GameStateHash.h"

namespace
{
double gSoakMinutes = 0;
int gSoakSeed = 1;
bool gFingerprint = false;
// The fingerprint being folded, or null while none is taken.
uint64_t* gHash = nullptr;

// Frame-end transitions of the level's state code; a frame may take two steps (playing, out of
// bubbles, lost; playing, clearing, won).
bool AllowedTransition(uint32_t from, uint32_t to)
{
    if (from == to)
        return true;
    switch (from)
    {
    case kLevelPlaying:
        return to == kLevelClearing || to == kLevelOutOfBubbles || to == kLevelLost || to == kLevelWon;
    case kLevelClearing:
        return to == kLevelWon;
    case kLevelOutOfBubbles:
        return to == kLevelClearing || to == kLevelLost || to == kLevelWon;
    default:
        return false;
    }
}

struct SoakTotals
{
    unsigned long levels = 0, won = 0, lost = 0, unfinished = 0, frames = 0, drops = 0, pops = 0;
    double simulated = 0;
    unsigned int mostBalls = 0, mostMoving = 0;
};

::testing::AssertionResult CheckFrame(const GameState& state)
{
    ::testing::AssertionResult pool = PoolIsConsistent(state);
    if (!pool)
        return pool;
    if (state.dropper_count > std::size(state.dropper_queue) || state.burst_count > std::size(state.bursts)
        || state.freed_star_count > std::size(state.freed_stars))
        return ::testing::AssertionFailure() << "animation or dropper count out of range";
    if (state.state == kLevelPlaying && state.bubbles_remaining < state.dropper_count)
        return ::testing::AssertionFailure() << "more bubbles queued than remain";
    if (!std::isfinite(state.dropper_angle) || !(state.dropper_distance >= 0.1 && state.dropper_distance < 3))
        return ::testing::AssertionFailure()
            << "dropper at " << state.dropper_angle << ", " << state.dropper_distance;
    for (unsigned int i = 0; i < state.dropper_count; i++)
        if (state.dropper_queue[i].color < 1 || state.dropper_queue[i].color > state.color_count)
            return ::testing::AssertionFailure() << "queued colour " << int(state.dropper_queue[i].color);
    return ::testing::AssertionSuccess();
}

// One level for the bot to play.
struct SoakLevel
{
    int difficulty;
    unsigned int stage, number;
    int seed, speed, direction;
    double free_stars_at; // seconds into the level, negative for never; NaN: the bot decides
};

// Draws a level from the bot. The draws are sequenced one by one: the order of a call's arguments
// is the compiler's choice, and the fingerprints must not depend on it.
SoakLevel DrawLevel(CRandom& bot)
{
    SoakLevel level;
    level.difficulty = bot.Get(3);
    level.stage = unsigned(bot.Get(4));
    level.number = unsigned(bot.Get(10));
    level.direction = bot.Get(2);
    level.speed = bot.Get(3);
    level.seed = bot.Get(1000000);
    level.free_stars_at = std::nan("");
    return level;
}

// Plays one level with the bot for at most levelLimit seconds; returns false once a check failed.
bool PlayLevel(CRandom& bot, const SoakLevel& choice, SoakTotals& totals, double levelLimit)
{
    const int difficulty = choice.difficulty;
    const unsigned int stage = choice.stage, number = choice.number;
    TestLevel level(difficulty, stage, number, choice.seed, choice.speed, choice.direction);
    GameState& state = *level;
    // Some levels have their stars freed by force part-way, so clearing and winning get played too.
    double freeStarsAt = choice.free_stars_at;
    if (std::isnan(freeStarsAt))
        freeStarsAt = bot.Get(3) == 0 ? bot.GetFloat() * 120 : -1;
    double time = 0, turnUntil = 0;
    uint32_t previous = state.state;
    while (state.state < kLevelEnded && time < levelLimit)
    {
        if (time >= turnUntil)
        {
            const int turn = bot.Get(3);
            state.left_held = turn == 0;
            state.right_held = turn == 1;
            turnUntil = time + bot.GetFloat() * 2;
        }
        if (bot.Get(8) == 0)
            state.mouse_motion += (bot.GetFloat() - 0.5) * 400;
        if (bot.Get(6) == 0)
            state.fire_requested = true;
        if (freeStarsAt >= 0 && time >= freeStarsAt && state.stars_remaining > 0)
            for (unsigned int i = state.ball_count; i-- > 0;)
                if (state.balls[i]->has_star)
                    DestroyBall(state, state.balls[i]);

        const int kind = bot.Get(100);
        const double frame = kind < 85 ? 1.0 / 60 : kind < 97 ? bot.GetFloat() * 0.1 : bot.GetFloat();
        GameLogicRunLogic(state, level.random, frame);
        if (gHash)
            *gHash = GameStateHash(state, *gHash);
        time += frame;
        totals.frames++;
        totals.drops += state.play_fire ? 1 : 0;
        totals.pops += state.play_pop ? 1 : 0;
        state.play_fire = state.play_pop = state.play_star = state.play_bounce = false;
        if (state.ball_count > totals.mostBalls)
            totals.mostBalls = state.ball_count;
        if (state.moving_count > totals.mostMoving)
            totals.mostMoving = state.moving_count;

        ::testing::AssertionResult check = CheckFrame(state);
        if (!check || !AllowedTransition(previous, state.state))
        {
            ADD_FAILURE() << "difficulty " << difficulty << " stage " << stage << " level " << number
                          << " at " << time << " s: " << (check ? "state " : check.message())
                          << (check ? std::to_string(previous) + " -> " + std::to_string(state.state) : "");
            return false;
        }
        previous = state.state;
    }
    totals.levels++;
    totals.simulated += time;
    if (state.state == kLevelWon)
        totals.won++;
    else if (state.state == kLevelLost)
        totals.lost++;
    else
        totals.unfinished++;
    return true;
}

void Soak(double minutes, int seed, double levelLimit)
{
    CRandom bot(seed);
    SoakTotals totals;
    uint64_t hash = kGameStateHashStart;
    gHash = gFingerprint ? &hash : nullptr;
    while (totals.simulated < minutes * 60)
    {
        const SoakLevel level = DrawLevel(bot);
        if (!PlayLevel(bot, level, totals, levelLimit))
            return;
    }
    gHash = nullptr;
    std::printf(
        "soak seed %d: %lu levels (%lu won, %lu lost, %lu cut off), %.0f simulated minutes, %lu frames, "
        "%lu drops, %lu frames with pops, at most %u balls and %u loose\n",
        seed, totals.levels, totals.won, totals.lost, totals.unfinished, totals.simulated / 60, totals.frames,
        totals.drops, totals.pops, totals.mostBalls, totals.mostMoving);
    if (gFingerprint)
        std::printf("soak fingerprint %016llx\n", static_cast<unsigned long long>(hash));
    EXPECT_GT(totals.won, 0u);
    EXPECT_GT(totals.lost, 0u);
}
} // namespace

TEST(CoreSoak, ShortRun)
{
    Soak(40, 20261218, 6 * 60);
}

// Every difficulty, stages and levels from first to last, both directions and every speed, some
// with their stars freed by force so clearing and winning are played; the last ones run until
// the bubbles are gone.
const SoakLevel kPinnedLevels[] = {
    { 0, 0, 0, 11, 0, 0, 8 },
    { 0, 1, 5, 12, 1, 1, -1 },
    { 0, 3, 9, 13, 2, 0, 15 },
    { 1, 0, 3, 21, 1, 0, -1 },
    { 1, 2, 7, 22, 0, 1, 6 },
    { 1, 3, 9, 23, 2, 1, -1 },
    { 2, 0, 9, 31, 2, 0, 10 },
    { 2, 2, 4, 32, 1, 1, -1 },
    { 2, 3, 8, 33, 0, 0, 5 },
};
const double kPinnedSeconds = 30;
const SoakLevel kPinnedToTheEnd[] = {
    { 0, 2, 2, 14, 2, 0, -1 },
    { 2, 1, 6, 34, 2, 1, -1 },
};
const double kPinnedEndSeconds = 600;

// The value of this build's simulation; only a change meant to alter the simulation changes it.
const uint64_t kPinnedFingerprint = 0xf425778c8917a4a1ull;

TEST(CoreSoak, PinnedFingerprint)
{
    uint64_t hash = kGameStateHashStart;
    gHash = &hash;
    SoakTotals totals;
    bool ok = true;
    for (const SoakLevel& level : kPinnedLevels)
    {
        CRandom bot(level.seed);
        ok = ok && PlayLevel(bot, level, totals, kPinnedSeconds);
    }
    for (const SoakLevel& level : kPinnedToTheEnd)
    {
        CRandom bot(level.seed);
        ok = ok && PlayLevel(bot, level, totals, kPinnedEndSeconds);
    }
    gHash = nullptr;
    ASSERT_TRUE(ok);
    EXPECT_GT(totals.won, 0u);
    EXPECT_GT(totals.lost, 0u);
    EXPECT_EQ(kPinnedFingerprint, hash)
        << "The simulation no longer plays these levels as it did: fingerprint " << std::hex << hash
        << " where " << kPinnedFingerprint << " is pinned. A change meant to keep the simulation exact "
        << "has altered it; find out why. If the change is meant to alter the simulation, check it with "
        << "long soak runs, then pin the new value in kPinnedFingerprint (tests/CoreSoakTest.cpp).";
}

TEST(CoreSoak, LongRun)
{
    if (gSoakMinutes <= 0)
        GTEST_SKIP() << "pass --soak-minutes=N to run it";
    Soak(gSoakMinutes, gSoakSeed, 60 * 60);
}

int main(int argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < argc; i++)
    {
        if (std::strncmp(argv[i], "--soak-minutes=", 15) == 0)
            gSoakMinutes = std::atof(argv[i] + 15);
        else if (std::strncmp(argv[i], "--soak-seed=", 12) == 0)
            gSoakSeed = std::atoi(argv[i] + 12);
        else if (std::strcmp(argv[i], "--soak-fingerprint") == 0)
            gFingerprint = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
