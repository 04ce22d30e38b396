/*
 * Tests the rules of a bubble-dropping game by running its logic without any display. A test
 * builds a TestLevel, writes the fields of its GameState directly to reach a situation, advances
 * it with GameLogicRunLogic by a given number of seconds, and reads the same state back. The first
 * tests cover the choice of the next event and the collision times; the following ones cover
 * refills, drops, turning, landing, and how a level is won or lost. The last ones replay scripted
 * games and compare them exactly, which works because a level's seed and inputs decide everything
 * that happens in it.
 */
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "GameStateHash.h"
#include "KestrelUtility.h"

namespace
{
const double kInfinity = std::numeric_limits<double>::infinity();

// Puts a bubble of `color` at the nozzle, ready to drop.
void LoadNozzle(GameState& state, uint8_t color)
{
    // Position 1 is the nozzle end of the queue, where a bubble must be before it can drop.
    state.dropper_queue[0].position = 1;
    state.dropper_queue[0].speed = 0;
    state.dropper_queue[0].color = color;
    // Any bubbles queued behind the front one are discarded.
    state.dropper_count = 1;
}

// Runs whole frames of `frame` seconds until `done` or `limit` seconds have passed; returns the time used.
template <typename Done> double RunUntil(TestLevel& level, double frame, double limit, Done done)
{
    double time = 0;
    // The condition is tested before each frame, so a state that already satisfies it returns 0.
    // The last frame may carry the time past the limit, and a result of at least the limit means
    // that time ran out.
    while (time < limit && !done(*level))
    {
        GameLogicRunLogic(*level, level.random, frame);
        time += frame;
    }
    return time;
}

// A large level with the ring round the world dug out and everything outside it let go, so
// hundreds of loose balls pile onto the world and the propagation has much to do; a script turns
// the dropper and drops bubbles. Levels of different seeds play differently.
struct BusyLevel
{
    TestLevel level;
    int frame = 0;

    explicit BusyLevel(int seed)
        : level(2, 3, 5, seed, 1)
    {
        GameState& state = *level;
        // Counts down so that balls moved to fill a removed one's place have already been
        // examined. The test comes before the decrement, so the unsigned index stops at 0 without
        // wrapping.
        for (unsigned int i = state.ball_count; i-- > 0;)
        {
            const GameState::Ball* ball = state.balls[i];
            // Squared distances are compared, which saves the square root: a ball goes when it
            // lies within 0.13 of the centre and is not part of the world.
            const double r2 = ball->position.x * ball->position.x + ball->position.y * ball->position.y;
            if (!ball->world && r2 < 0.13 * 0.13)
                DestroyBall(state, state.balls[i]);
        }
        for (unsigned int i = 0; i < state.ball_count; i++)
            ReleaseBall(state, state.balls[i]);
    }
    void Step()
    {
        GameState& state = *level;
        // Within the 40 frames used here, left is held in frames 20 to 39 and right from frame 30,
        // so the last ten frames have both keys down.
        state.left_held = (frame / 20) % 3 == 1;
        state.right_held = (frame / 15) % 4 == 2;
        // The front bubble is hurried to the nozzle, so one drops every few frames.
        if (frame % 6 == 0 && state.dropper_count > 0)
        {
            state.dropper_queue[0].position = 1;
            state.fire_requested = true;
        }
        // Each fifth frame lasts 0.05 s instead of a sixtieth, so the steps are uneven but the
        // same in each run.
        GameLogicRunLogic(state, level.random, frame % 5 == 4 ? 0.05 : 1.0 / 60);
        frame++;
    }
};

// With the uneven steps this is about 0.93 s of play: 32 frames of 1/60 s and 8 of 0.05 s.
const int kBusyFrames = 40;
const int kBusySeeds[2] = { 11, 12 };

// The state's hash after every frame of a busy level played on its own.
std::vector<uint64_t> PlayBusyLevel(int seed)
{
    BusyLevel busy(seed);
    std::vector<uint64_t> hashes;
    for (int f = 0; f < kBusyFrames; f++)
    {
        // Hashing after each step rather than once at the end lets a mismatch name the frame where
        // two runs part.
        busy.Step();
        hashes.push_back(GameStateHash(*busy.level));
    }
    return hashes;
}
} // namespace

TEST(GameEvents, TheEarliestEventWinsAndTiesKeepTheFirst)
{
    // The event starts as "none" at 0.5 s, so something replaces it only if it is due before then.
    GameEvent event = { kGameEventNone, 0.5, 0, 0 };
    UpdateGameEvent(event, kGameEventTouch, 0.25, 4, 9);
    EXPECT_EQ(event.type, kGameEventTouch);
    EXPECT_EQ(event.time, 0.25);
    EXPECT_EQ(event.ball_a, 4u);
    EXPECT_EQ(event.ball_b, 9u);
    UpdateGameEvent(event, kGameEventRefill, 0.25, 0, 0);
    EXPECT_EQ(event.type, kGameEventTouch) << "an equal time does not replace";
    // A negative time counts as earlier than 0.25 and wins, but is stored as 0, so the clock
    // cannot be asked to run backwards.
    UpdateGameEvent(event, kGameEventClearingPop, -0.1, 0, 0);
    EXPECT_EQ(event.type, kGameEventClearingPop);
    EXPECT_EQ(event.time, 0.0) << "a timer already past its interval is due now";
    // Infinity stands for something that will not happen, and it loses to whatever is already
    // there.
    UpdateGameEvent(event, kGameEventDrop, kInfinity, 0, 0);
    EXPECT_EQ(event.type, kGameEventClearingPop);
}

TEST(GameEvents, CollisionTimes)
{
    const struct
    {
        // Both are relative, one ball seen from the other. The contact distance is 0.04, passed
        // squared as 0.0016, so a ball 0.1 away closing at speed 1 touches after 0.06 s.
        CVector position, velocity;
        double expected;
    } cases[] = {
        { { 0.1, 0 }, { -1, 0 }, 0.06 },
        { { 0.1, 0 }, { 1, 0 }, kInfinity }, // moving apart
        { { 0.03, 0 }, { -1, 0 }, kInfinity }, // already inside the contact distance
        { { 0.1, 0 }, { 0, 0 }, kInfinity }, // at rest relative to each other
        { { 0.1, 0.05 }, { -1, 0 }, 0.1 - std::sqrt(0.0016 - 0.0025) }, // passes by: NaN-free infinity
        { { 0.1, 0.03 }, { -1, 0 }, 0.1 - std::sqrt(0.0016 - 0.0009) },
    };
    for (const auto& c : cases)
    {
        const double t = GetCollisionTime(c.position, c.velocity, 0.0016);
        // The case that passes by at 0.05 has the root of a negative number as its expected value,
        // which is NaN. It is read here as "no contact", so the function must return positive
        // infinity for it.
        if (std::isinf(c.expected) || std::isnan(c.expected))
            EXPECT_TRUE(std::isinf(t) && t > 0) << c.position.x << ", " << c.position.y;
        else
            EXPECT_NEAR(t, c.expected, 1e-12) << c.position.x << ", " << c.position.y;
    }
    // The form with two balls must reduce to the relative one: they are 0.1 apart and close at 0.5
    // + 0.5 = 1, as in the first case.
    EXPECT_NEAR(GetCollisionTime(CPoint(1.1, 0), CVector(-0.5, 0), CPoint(1, 0), CVector(0.5, 0), 0.0016),
        0.06, 1e-12);
}

TEST(GameLogic, RefillsComeFastUntilThreeThenAtTheLevelsInterval)
{
    TestLevel level(0, 0, 0);
    GameState& state = *level;
    ASSERT_EQ(state.refill_interval, 5.0);
    // One long frame holds several events: three refills, with the last 0.05 s left on the timer.
    GameLogicRunLogic(state, level.random, 0.35);
    EXPECT_EQ(state.dropper_count, 3u) << "refills at 0.1, 0.2 and 0.3 s";
    EXPECT_NEAR(state.refill_timer, 0.05, 1e-9);
    // The timer reaches 4.95 s, just short of the interval of 5.
    GameLogicRunLogic(state, level.random, 4.9);
    EXPECT_EQ(state.dropper_count, 3u);
    // Now it passes 5 s and starts again with the 0.05 s left over.
    GameLogicRunLogic(state, level.random, 0.1);
    EXPECT_EQ(state.dropper_count, 4u) << "the fourth comes 5 s after the third";
    GameLogicRunLogic(state, level.random, 10.0);
    EXPECT_EQ(state.dropper_count, 6u);
    const double timer = state.refill_timer;
    // This carries the timer 0.01 s past the next refill, which finds the dropper full with six.
    GameLogicRunLogic(state, level.random, 5.0 - timer + 0.01);
    EXPECT_EQ(state.dropper_count, 6u) << "a full dropper skips the refill";
    EXPECT_NEAR(state.refill_timer, 0.01, 1e-9) << "but the refill still resets the timer";

    // The six bubbles rest 0.175 apart with the front one at the nozzle.
    const double rest[6] = { 1, 0.825, 0.65, 0.475, 0.3, 0.125 };
    for (unsigned int i = 0; i < 6; i++)
    {
        EXPECT_NEAR(state.dropper_queue[i].position, rest[i], 1e-9) << i;
        EXPECT_GE(state.dropper_queue[i].color, 1);
        EXPECT_LE(state.dropper_queue[i].color, state.color_count);
    }
    // A bubble is taken off this count when it drops, not when it is queued.
    EXPECT_EQ(state.bubbles_remaining, 220u) << "queued bubbles still count as remaining";
}

// With two colours, a refill repeats the colour before it only when three draws in a row give it:
// one time in eight instead of one in two.
TEST(GameLogic, RefillsRarelyRepeatTheLastColour)
{
    TestLevel level(0, 0, 0, 99);
    GameState& state = *level;
    state.color_count = 2;
    unsigned int repeats = 0;
    const unsigned int refills = 800;
    // Stopping halfway between two refills, at 0.15 s, means that each later step of 0.1 s crosses
    // exactly one, and rounding cannot push it into the neighbouring step.
    GameLogicRunLogic(state, level.random, 0.15);
    ASSERT_EQ(state.dropper_count, 1u);
    for (unsigned int i = 0; i < refills; i++)
    {
        const uint8_t last = state.dropper_queue[0].color;
        GameLogicRunLogic(state, level.random, 0.1);
        ASSERT_EQ(state.dropper_count, 2u);
        repeats += state.dropper_queue[1].color == last ? 1 : 0;
        // The new bubble becomes the front one and the count returns to 1, so the queue stays
        // below three and refills keep coming every 0.1 s.
        state.dropper_queue[0] = state.dropper_queue[1];
        state.dropper_count = 1;
    }
    // One in eight gives about 100 repeats in 800. The bounds of 26 and 160 leave room for chance,
    // yet exclude both no repeats and the 400 of plain draws.
    EXPECT_GT(repeats, refills / 30);
    EXPECT_LT(repeats, refills / 5);
}

TEST(GameLogic, ADropLeavesTheNozzleTowardTheCentre)
{
    // Angles are in turns, so 0.25 is a quarter turn.
    for (double angle : { 0.0, 0.25, -0.375 })
    {
        SCOPED_TRACE(angle);
        TestLevel level(1, 2, 3);
        GameState& state = *level;
        state.dropper_angle = angle;
        LoadNozzle(state, 4);
        state.fire_requested = true;
        const unsigned int before = state.ball_count, supply = state.bubbles_remaining;
        const double distance = state.dropper_distance;
        // The frame is so short that the ball is still practically where it was let go, but it is
        // not zero, because a frame of no time drops nothing.
        GameLogicRunLogic(state, level.random, 1e-8);
        ASSERT_EQ(state.ball_count, before + 1);
        // A new ball is appended, so it sits at the old count.
        const GameState::Ball* ball = state.balls[before];
        // The unit vector from the centre to the nozzle; at angle 0 it points along positive y.
        const CVector d = CreateRotatedVector(CVector(0, 1), kTwoPi * angle);
        const double reach = 0.35 + distance - 0.14393939393939395;
        EXPECT_NEAR(ball->position.x, d.x * reach, 1e-8);
        EXPECT_NEAR(ball->position.y, d.y * reach, 1e-8);
        // Splits the velocity into the part toward the centre, a negated dot product, and the part
        // across it, a cross product. The sideways part may be at most 0.5% of the inward one.
        const double inward = -(ball->velocity.x * d.x + ball->velocity.y * d.y);
        const double sideways = ball->velocity.x * d.y - ball->velocity.y * d.x;
        EXPECT_NEAR(inward, 0.2 * state.pull, 1e-6);
        EXPECT_LE(std::fabs(sideways), 0.001 * state.pull);
        EXPECT_FALSE(ball->fixed || ball->landed || ball->has_star || ball->world);
        EXPECT_EQ(ball->color, 4);
        EXPECT_EQ(state.moving_count, 1u);
        EXPECT_EQ(state.bubbles_remaining, supply - 1);
        EXPECT_EQ(state.dropper_count, 0u);
        EXPECT_TRUE(state.play_fire);
        EXPECT_FALSE(state.fire_requested);
        EXPECT_TRUE(PoolIsConsistent(state));
    }
}

TEST(GameLogic, DropRequestsThatCannotBeServedAreDiscarded)
{
    TestLevel level(0, 0, 0);
    GameState& state = *level;
    // Tutorial mode gives no refills, so the queue holds only what the test puts there.
    state.state = kLevelTutorial;
    LoadNozzle(state, 2);
    state.dropper_queue[0].position = 0.98;
    state.fire_requested = true;
    GameLogicRunLogic(state, level.random, 0.001);
    EXPECT_EQ(state.moving_count, 0u) << "the front bubble was not at the nozzle";
    // A refused request is dropped, not kept until the bubble arrives; otherwise an early press
    // would fire later by itself.
    EXPECT_FALSE(state.fire_requested);

    LoadNozzle(state, 2);
    state.fire_requested = true;
    state.mouse_motion = 30;
    const double angle = state.dropper_angle, elapsed = state.elapsed_time;
    // The inputs are used up even though no time passes, while the angle, the clock and the queue
    // stay as they were.
    GameLogicRunLogic(state, level.random, 0);
    EXPECT_EQ(state.moving_count, 0u) << "a frame of no time does nothing";
    EXPECT_FALSE(state.fire_requested);
    EXPECT_EQ(state.mouse_motion, 0.0);
    EXPECT_EQ(state.dropper_angle, angle);
    EXPECT_EQ(state.elapsed_time, elapsed);
    EXPECT_EQ(state.dropper_count, 1u);
}

TEST(GameLogic, TurningByKeysAndMouse)
{
    // A held key turns a quarter turn per second times the turn speed, and opposite keys cancel.
    // The mouse gives 0.00025 turns per unit times the speed: -100 units at 0.25 make -0.00625.
    const struct
    {
        bool left, right;
        double mouse, turnSpeed, turns;
    } cases[] = {
        { false, true, 0, 1, 0.25 },
        { true, false, 0, 1, -0.25 },
        { true, true, 0, 1, 0 },
        { false, true, 0, -0.5, -0.125 }, // reversed direction
        { false, false, 100, 1, 0.025 },
        { false, false, -100, 0.25, -0.00625 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(
            ::testing::Message() << c.left << c.right << " mouse " << c.mouse << " speed " << c.turnSpeed);
        TestLevel level(0, 0, 0);
        GameState& state = *level;
        state.state = kLevelTutorial;
        state.turn_speed = c.turnSpeed;
        state.dropper_distance = state.dropper_target = 0.2;
        state.left_held = c.left;
        state.right_held = c.right;
        state.mouse_motion = c.mouse;
        // The mouse motion belongs to one frame; the keys are held for a second of frames.
        const int frames = c.mouse != 0 ? 1 : 60;
        for (int f = 0; f < frames; f++)
        {
            // The logic moves the target to follow the top of the pile, so it is set again to
            // start each frame from the same distance.
            state.dropper_target = 0.2;
            GameLogicRunLogic(state, level.random, c.mouse != 0 ? 0.1 : 1.0 / 60);
        }
        EXPECT_NEAR(state.dropper_angle, c.turns, 1e-9);
    }
}

TEST(GameLogic, ADroppedBubbleFallsLandsAndSettlesOnTop)
{
    TestLevel level(0, 0, 0, 107);
    GameState& state = *level;
    state.state = kLevelTutorial;
    // The target stays 0.05 above the highest ball, so the old top follows from it.
    const double top = state.dropper_target - 0.05;
    LoadNozzle(state, 12); // a colour the level does not use, so nothing bursts
    state.fire_requested = true;
    GameLogicRunLogic(state, level.random, 1.0 / 60);
    ASSERT_EQ(state.moving_count, 1u);
    // The pointer is used again after the fall, so it depends on the ball keeping its place in
    // memory.
    GameState::Ball* ball = state.balls[state.ball_count - 1];
    EXPECT_FALSE(state.play_bounce);
    const double used = RunUntil(level, 1.0 / 60, 30, [](GameState& s) { return s.moving_count == 0; });
    // Reaching 30 s would mean the ball never came to rest.
    EXPECT_LT(used, 30.0);
    EXPECT_TRUE(state.play_bounce) << "the first touch of a dropped bubble asks for the bounce";
    EXPECT_TRUE(ball->fixed && ball->landed);
    EXPECT_EQ(ball->velocity.x, 0.0);
    EXPECT_EQ(ball->velocity.y, 0.0);
    EXPECT_EQ(state.ball_count, 56u);
    // On the grid straight above the old top, and linked to what it rests on.
    EXPECT_NEAR(ball->position.x, 0.02, 1e-5);
    // Rows of balls 0.04 wide, packed in a triangular grid, lie 0.04 * sin 60°, about 0.0346,
    // apart. The x of 0.02 is half a ball, the hollow between two of the row below.
    EXPECT_NEAR(ball->position.y, top + 0.04 * kSin60 * 1.00001, 1e-9);
    EXPECT_EQ(ball->neighbor_count, 2u);
    for (unsigned int j = 0; j < ball->neighbor_count; j++)
        EXPECT_LT(ball->neighbors[j]->position.y, ball->position.y);
    EXPECT_NEAR(state.dropper_target, ball->position.y + 0.05, 1e-6) << "the view follows the new top";
    EXPECT_TRUE(PoolIsConsistent(state));
}

TEST(GameLogic, FreeingTheLastStarClearsTheLevelAndWins)
{
    TestLevel level(0, 0, 0);
    GameState& state = *level;
    for (unsigned int i = state.ball_count; i-- > 0;)
        if (state.balls[i]->has_star)
            DestroyBall(state, state.balls[i]);
    // DestroyBall keeps the star count itself, which is what the win is decided on.
    ASSERT_EQ(state.stars_remaining, 0u);
    GameLogicRunLogic(state, level.random, 1.0 / 60);
    EXPECT_EQ(state.state, kLevelClearing);
    // The five seconds are shared among the 53 balls left. Seven of them belong to the world and
    // stay, so 46 are popped.
    EXPECT_DOUBLE_EQ(state.clear_interval, 5.0 / 53);
    std::vector<unsigned int> states;
    const double used = RunUntil(level, 1.0 / 60, 20,
        [&](GameState& s)
        {
            // Records a state only when it changes, so the list shows the path taken and not the
            // number of frames.
            if (states.empty() || states.back() != s.state)
                states.push_back(s.state);
            EXPECT_TRUE(PoolIsConsistent(s));
            return s.state >= kLevelEnded;
        });
    EXPECT_EQ(states, (std::vector<unsigned int> { kLevelClearing, kLevelWon }));
    // 46 pops at 5/53 s come to about 4.34 s, and half a second of animation follows.
    EXPECT_NEAR(used, 46 * 5.0 / 53 + 0.5, 0.2) << "46 pops, then the last pop's animation";
    EXPECT_EQ(state.ball_count, 7u);
    EXPECT_EQ(state.burst_count, 0u);
    for (unsigned int i = 0; i < state.ball_count; i++)
        EXPECT_TRUE(state.balls[i]->world);
}

TEST(GameLogic, ClearingTakesAboutFiveSecondsWhateverTheSize)
{
    const struct
    {
        unsigned int level;
        double interval;
    } cases[] = { { 0, 5.0 / 55 }, { 9, 0.01 } }; // 5 / 595 is below the 0.01 floor
    for (const auto& c : cases)
    {
        TestLevel level(2, 0, c.level);
        GameState& state = *level;
        // The counter and the flags on the balls are both cleared so that they agree.
        state.stars_remaining = 0;
        for (unsigned int i = 0; i < state.ball_count; i++)
            state.balls[i]->has_star = false;
        // One millisecond is enough to start the clearing but shorter than either interval, so no
        // pop changes the count yet.
        GameLogicRunLogic(state, level.random, 0.001);
        EXPECT_EQ(state.state, kLevelClearing);
        EXPECT_DOUBLE_EQ(state.clear_interval, c.interval);
    }
}

TEST(GameLogic, RunningOutOfBubblesLosesOnceNothingMoves)
{
    {
        TestLevel level(0, 0, 0);
        level->bubbles_remaining = 0;
        GameLogicRunLogic(*level, level.random, 1.0 / 60);
        EXPECT_EQ(level->state, kLevelLost) << "nothing moving: lost in the same frame";
        // The result must be final: another frame may not change it.
        const uint32_t lost = level->state;
        GameLogicRunLogic(*level, level.random, 1.0 / 60);
        EXPECT_EQ(level->state, lost);
    }
    {
        // The last bubble falls and bounces: out of bubbles while it moves, lost when it rests or at 5 s.
        TestLevel level(0, 0, 0, 107);
        GameState& state = *level;
        // Dropping this one brings the supply to 0, so the state changes in the very frame of the
        // drop.
        state.bubbles_remaining = 1;
        LoadNozzle(state, 12);
        state.fire_requested = true;
        GameLogicRunLogic(state, level.random, 1.0 / 60);
        EXPECT_EQ(state.state, kLevelOutOfBubbles);
        RunUntil(level, 1.0 / 60, 10, [](GameState& s) { return s.state != kLevelOutOfBubbles; });
        EXPECT_EQ(state.state, kLevelLost);
        EXPECT_TRUE(state.moving_count == 0 || state.out_of_bubbles_time >= 5.0);
    }
    {
        // A ball circling far out never comes to rest: the wait ends after five seconds.
        TestLevel level(0, 0, 0);
        GameState& state = *level;
        GameState::Ball* orbiting = AddBall(state, CPoint(1.5, 0), 1, false, false);
        // Moves at right angles to the line to the centre, at the speed of a circular orbit under
        // an acceleration of 0.2 * pull * distance: v = r * sqrt(0.2 * pull) with r = 1.5.
        orbiting->velocity = CVector(0, 1.5 * std::sqrt(0.2 * state.pull));
        state.bubbles_remaining = 0;
        // The level starts out as playing, so both that state and the wait have to be passed
        // before the result is read.
        const double used = RunUntil(level, 0.1, 20,
            [](GameState& s) { return s.state != kLevelOutOfBubbles && s.state != kLevelPlaying; });
        EXPECT_EQ(state.state, kLevelLost);
        // The ball is still moving, so the time limit ended the level, not rest.
        EXPECT_EQ(state.moving_count, 1u);
        EXPECT_NEAR(used, 5.1, 0.11) << "five seconds of waiting, to within a frame";
    }
}

TEST(GameLogic, TheLastStarFreedAfterTheLastDropStillWins)
{
    TestLevel level(0, 0, 0, 107);
    GameState& state = *level;
    state.bubbles_remaining = 1;
    LoadNozzle(state, 12);
    state.fire_requested = true;
    GameLogicRunLogic(state, level.random, 1.0 / 60);
    ASSERT_EQ(state.state, kLevelOutOfBubbles);
    // The stars go while the last bubble is still in the air and the loss is not yet decided.
    for (unsigned int i = state.ball_count; i-- > 0;)
        if (state.balls[i]->has_star)
            DestroyBall(state, state.balls[i]);
    std::vector<unsigned int> states { kLevelOutOfBubbles };
    RunUntil(level, 1.0 / 60, 20,
        [&](GameState& s)
        {
            if (states.back() != s.state)
                states.push_back(s.state);
            return s.state >= kLevelEnded;
        });
    // Clearing takes over from the wait, so having no bubbles left does not turn the win into a
    // loss.
    EXPECT_EQ(states, (std::vector<unsigned int> { kLevelOutOfBubbles, kLevelClearing, kLevelWon }));
}

TEST(GameLogic, TutorialModeNeverRefillsOrEnds)
{
    TestLevel level(0, 0, 0);
    GameState& state = *level;
    state.state = kLevelTutorial;
    // With both counts at 0 an ordinary level would end; here only the clock goes on.
    state.bubbles_remaining = 0;
    state.stars_remaining = 0;
    GameLogicRunLogic(state, level.random, 2.0);
    EXPECT_EQ(state.state, kLevelTutorial);
    EXPECT_EQ(state.dropper_count, 0u);
    EXPECT_EQ(state.out_of_bubbles_time, 0.0);
    EXPECT_EQ(state.elapsed_time, 2.0);
}

// The same inputs on the same seed replay the same game, frame by frame, with uneven frame times.
TEST(GameLogic, ReplayingAScriptedGameIsExact)
{
    auto play = [](std::vector<std::vector<double>>& trace)
    {
        TestLevel level(1, 1, 2, 2024);
        GameState& state = *level;
        // Frame lengths come from their own generator, so drawing them does not shift the numbers
        // the level draws.
        CRandom frames(7);
        unsigned int drops = 0;
        for (int f = 0; f < 1500 && state.state < kLevelEnded; f++)
        {
            // Left is held for frames 90 to 179 of each 270 and right for 140 to 209 of each 280,
            // so at times both are down.
            state.left_held = (f / 90) % 3 == 1;
            state.right_held = (f / 70) % 4 == 2;
            // Adds -9, 3 or 15 units every eleventh frame, to motion that the logic sets back to 0
            // once used.
            if (f % 11 == 0)
                state.mouse_motion += (f % 3) * 12.0 - 9.0;
            if (f % 13 == 0)
                state.fire_requested = true;
            GameLogicRunLogic(
                state, level.random, frames.Get(100) < 90 ? 1.0 / 60 : 0.02 + frames.GetFloat() * 0.3);
            drops += state.play_fire ? 1 : 0;
            // Cleared here after being counted, or one drop would be counted again in later
            // frames.
            state.play_fire = false;
            // Nine values for the level, then six for each ball, so rows differ in length when the
            // ball counts do.
            std::vector<double> row = { double(state.state), double(state.ball_count),
                double(state.moving_count), double(state.dropper_count), state.dropper_angle,
                state.dropper_distance, double(state.burst_count), double(state.stars_remaining),
                double(state.bubbles_remaining) };
            for (unsigned int i = 0; i < state.ball_count; i++)
            {
                const GameState::Ball* ball = state.balls[i];
                row.insert(row.end(),
                    { ball->position.x, ball->position.y, ball->velocity.x, ball->velocity.y,
                        double(ball->color), double(ball->neighbor_count) });
            }
            trace.push_back(row);
        }
        return drops;
    };
    std::vector<std::vector<double>> first, second;
    const unsigned int drops = play(first);
    play(second);
    // Without this, a script that dropped nothing would still pass the comparison.
    EXPECT_GT(drops, 20u) << "the script drops bubbles";
    // The lengths must match first, since the loop below indexes both traces by the frames of the
    // first.
    ASSERT_EQ(first.size(), second.size());
    for (size_t f = 0; f < first.size(); f++)
        ASSERT_EQ(first[f], second[f]) << "frame " << f;
}

// Stepping one level leaves every other level as it was: the logic keeps nothing of its own between
// or during steps, all its working memory belongs to the level.
TEST(GameLogic, LevelsSteppedInTurnMatchEachSteppedAlone)
{
    const std::vector<uint64_t> alone[2] = { PlayBusyLevel(kBusySeeds[0]), PlayBusyLevel(kBusySeeds[1]) };
    // If both seeds played the same game, state leaking from one level to the other could go
    // unnoticed.
    ASSERT_NE(alone[0], alone[1]);
    BusyLevel first(kBusySeeds[0]), second(kBusySeeds[1]);
    for (int f = 0; f < kBusyFrames; f++)
    {
        first.Step();
        second.Step();
        // The first level is hashed after the second has stepped, so a change made to it by that
        // step shows in the same frame.
        ASSERT_EQ(GameStateHash(*first.level), alone[0][f]) << "first level, frame " << f;
        ASSERT_EQ(GameStateHash(*second.level), alone[1][f]) << "second level, frame " << f;
    }
}

// Nothing is shared even during a step, so two levels may run on two threads at once.
TEST(GameLogic, LevelsSteppedOnTwoThreadsAtOnceMatchEachSteppedAlone)
{
    const std::vector<uint64_t> alone[2] = { PlayBusyLevel(kBusySeeds[0]), PlayBusyLevel(kBusySeeds[1]) };
    std::vector<uint64_t> together[2];
    // Each thread writes only its own element of the array, so no lock is needed.
    std::thread other([&together] { together[1] = PlayBusyLevel(kBusySeeds[1]); });
    together[0] = PlayBusyLevel(kBusySeeds[0]);
    // The join must come before together[1] is read, and a thread still joinable when destroyed
    // would end the program.
    other.join();
    EXPECT_EQ(together[0], alone[0]);
    EXPECT_EQ(together[1], alone[1]);
}
