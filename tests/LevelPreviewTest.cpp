// The level copy and the landing preview: a copy steps exactly as its source, a prediction is where the
// real drop settles, and the preview marks only what was predicted for the aim on screen.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "GameStateHash.h"
#include "LevelPreview.h"

namespace
{
const double kFrame = 1 / 60.0;

// A level whose dropper has filled and whose front bubble rests in the nozzle.
struct ReadyLevel : TestLevel
{
    ReadyLevel(int difficulty, unsigned stage, unsigned level)
        : TestLevel(difficulty, stage, level, 7)
    {
        for (int i = 0; i < 240; i++)
            GameLogicRunLogic(*state, random, kFrame);
    }
    // Runs frames until the front bubble is in the nozzle again and nothing moves.
    void Settle()
    {
        for (int i = 0; i < 3000 && !(LandingDropReady(*state) && state->moving_count == 0); i++)
            GameLogicRunLogic(*state, random, kFrame);
    }
};

bool SameGenerator(const CRandom& a, const CRandom& b)
{
    return a.mSeed == b.mSeed && a.mPosition == b.mPosition
        && std::memcmp(a.mBuffer, b.mBuffer, sizeof a.mBuffer) == 0;
}

bool InPlay(const GameState& state, const GameState::Ball* ball)
{
    return ball->index < state.ball_count && state.balls[ball->index] == ball;
}

// The real drop, stepped frame by frame: where the bubble settles (or bursts), and where it first touched.
struct RealDrop
{
    LandingPrediction::Outcome outcome = LandingPrediction::kLost;
    CPoint settled;
    CPoint touched;
    unsigned frames = 0;
};

RealDrop DropNow(GameState& state, CRandom& random, unsigned maxFrames)
{
    RealDrop drop;
    GameState::Ball* ball = state.balls[state.ball_count];
    state.fire_requested = true;
    bool touched = false;
    while (drop.frames < maxFrames)
    {
        GameLogicRunLogic(state, random, kFrame);
        drop.frames++;
        if (!touched && InPlay(state, ball) && ball->landed)
        {
            touched = true;
            drop.touched = ball->position;
        }
        if (!InPlay(state, ball))
        {
            drop.outcome = LandingPrediction::kBursts;
            drop.settled = ball->position;
            break;
        }
        if (ball->fixed)
        {
            drop.outcome = LandingPrediction::kSettles;
            drop.settled = ball->position;
            break;
        }
    }
    return drop;
}

double Distance(const CPoint& a, const CPoint& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Steps both levels alike and checks their fingerprints frame by frame.
::testing::AssertionResult StepAlike(
    GameState& a, CRandom& ra, GameState& b, CRandom& rb, int frames, bool fire)
{
    for (int i = 0; i < frames; i++)
    {
        a.fire_requested = b.fire_requested = fire && i == 0;
        a.mouse_motion = b.mouse_motion = i % 7 == 3 ? 25 : 0;
        GameLogicRunLogic(a, ra, kFrame);
        GameLogicRunLogic(b, rb, kFrame);
        if (GameStateHash(a) != GameStateHash(b))
            return ::testing::AssertionFailure() << "fingerprints part at frame " << i;
    }
    return ::testing::AssertionSuccess();
}
} // namespace

// A copy taken while balls are loose and linked steps frame for frame as its source: its links, pool and
// broadphase are its own. The same copy taken again from a smaller level forgets the busier one.
TEST(LevelCopy, StepsExactlyAsItsSource)
{
    CLevelCopy copy;
    const int levels[][3] = { { 2, 3, 9 }, { 0, 1, 2 } };
    for (const auto& l : levels)
    {
        SCOPED_TRACE(std::to_string(l[2]));
        ReadyLevel level(l[0], unsigned(l[1]), unsigned(l[2]));
        level->dropper_angle = 0.31;
        level->fire_requested = true;
        for (int i = 0; i < 50; i++)
            GameLogicRunLogic(*level, level.random, kFrame);
        ASSERT_GT(level->moving_count, 0u);

        copy.CopyFrom(*level);
        GameState& mine = copy.State();
        EXPECT_EQ(GameStateHash(mine), GameStateHash(*level));
        EXPECT_NE(mine.collisions, level->collisions);
        EXPECT_EQ(mine.bubble_texture, nullptr);
        EXPECT_TRUE(PoolIsConsistent(mine));
        for (unsigned i = 0; i < mine.ball_count; i++)
            for (unsigned j = 0; j < mine.balls[i]->neighbor_count; j++)
                ASSERT_TRUE(mine.balls[i]->neighbors[j] >= mine.ball_storage
                    && mine.balls[i]->neighbors[j] < mine.ball_storage + 4096);

        CRandom random = level.random;
        EXPECT_TRUE(StepAlike(*level, level.random, mine, random, 400, false));
        level.Settle();
        copy.CopyFrom(*level);
        random = level.random;
        EXPECT_TRUE(StepAlike(*level, level.random, mine, random, 600, true));
    }
}

// Each case predicts a drop, then drops for real with the same steps: the bubble comes to rest on the
// very point predicted, in as many frames, and predicting changed nothing of the level or its generator.
TEST(PredictLanding, IsWhereTheRealDropComesToRest)
{
    enum Shape
    {
        kStraight, // settles where it first touched
        kRollsOff, // touches a peak and rolls more than a bubble away
        kAfterPair, // dropped after a bubble of its colour at the same angle
        kAny,
    };
    typedef LandingPrediction P;
    struct Case
    {
        const char* name;
        int difficulty;
        unsigned stage, level;
        double angle;
        Shape shape;
        P::Outcome outcome;
    };
    const Case cases[] = {
        { "straight down onto the disc", 0, 0, 0, 0.25, kStraight, P::kSettles },
        { "off a peak", 0, 0, 0, 0.02, kRollsOff, P::kSettles },
        { "completes a group of three", 0, 0, 0, 0.04, kAfterPair, P::kBursts },
        { "busiest level, short fall", 2, 3, 9, 0.23, kStraight, P::kSettles },
        { "busiest level, long roll", 2, 3, 9, 0.63, kRollsOff, P::kSettles },
        { "busiest level, jiggles in a notch for ever", 2, 3, 9, 0.18, kAny, P::kLost },
        { "medium level, turned the other way, bursts at once", 1, 1, 5, -0.37, kAny, P::kBursts },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ReadyLevel level(c.difficulty, c.stage, c.level);
        level->dropper_angle = c.angle;
        if (c.shape == kAfterPair)
        {
            // The first bubble lands beside a ball of its colour; the second, of the same colour, joins them.
            level->dropper_queue[0].color = level->dropper_queue[1].color = 2;
            ASSERT_EQ(DropNow(*level, level.random, 2000).outcome, LandingPrediction::kSettles);
            level.Settle();
        }
        ASSERT_TRUE(LandingDropReady(*level));

        const uint64_t before = GameStateHash(*level);
        const CRandom generator = level.random;
        const LandingPrediction predicted = PredictLanding(*level, level.random, kFrame);
        EXPECT_EQ(GameStateHash(*level), before);
        EXPECT_TRUE(SameGenerator(level.random, generator));

        const RealDrop real = DropNow(*level, level.random, kLandingMaxFrames);
        EXPECT_EQ(int(predicted.outcome), int(c.outcome));
        EXPECT_EQ(int(real.outcome), int(predicted.outcome));
        EXPECT_EQ(real.frames, predicted.frames);
        if (c.outcome == P::kLost)
            continue;
        EXPECT_EQ(real.settled.x, predicted.position.x);
        EXPECT_EQ(real.settled.y, predicted.position.y);
        if (c.shape == kStraight)
        {
            EXPECT_LT(Distance(real.touched, real.settled), 0.02);
        }
        else if (c.shape == kRollsOff)
        {
            EXPECT_GT(Distance(real.touched, real.settled), 0.04);
        }
    }
}

TEST(PredictLanding, NoDropWithoutABubbleInTheNozzle)
{
    ReadyLevel level(0, 0, 0);
    level->dropper_queue[0].position = 0.98;
    EXPECT_EQ(PredictLanding(*level, level.random, kFrame).outcome, LandingPrediction::kNoDrop);
    level->dropper_queue[0].position = 1;
    EXPECT_EQ(PredictLanding(*level, level.random, 0).outcome, LandingPrediction::kNoDrop);
    level->state = kLevelOutOfBubbles;
    EXPECT_EQ(PredictLanding(*level, level.random, kFrame).outcome, LandingPrediction::kNoDrop);
}

// The mark comes only once the prediction is complete, is the prediction, goes at once when the dropper
// turns, and comes back for the new angle; the level itself is never touched.
TEST(LandingPreview, MarksOnlyAFinishedPredictionForTheAimOnScreen)
{
    ReadyLevel level(2, 3, 9);
    level->dropper_angle = 0.63;
    const LandingPrediction expected = PredictLanding(*level, level.random, kFrame);
    ASSERT_EQ(expected.outcome, LandingPrediction::kSettles);
    const unsigned perFrame = 16;
    const unsigned needed = (expected.frames + perFrame - 1) / perFrame;

    CLandingPreview preview;
    const uint64_t before = GameStateHash(*level);
    for (unsigned i = 0; i + 1 < needed; i++)
    {
        preview.Advance(*level, level.random, kFrame, perFrame);
        ASSERT_EQ(preview.Mark(*level), nullptr) << "after " << i + 1 << " frames";
    }
    preview.Advance(*level, level.random, kFrame, perFrame);
    const LandingPrediction* mark = preview.Mark(*level);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->position.x, expected.position.x);
    EXPECT_EQ(mark->position.y, expected.position.y);
    EXPECT_EQ(GameStateHash(*level), before);

    // Nothing changes: the mark stays without more work.
    preview.Advance(*level, level.random, kFrame, 0);
    EXPECT_NE(preview.Mark(*level), nullptr);

    // A ball falling fast somewhere would meet the drop wherever it had got to: no mark meanwhile.
    GameState::Ball* falling = level->balls[level->ball_count - 1];
    falling->fixed = false;
    falling->velocity = CVector(0, -0.05);
    level->moving_count++;
    EXPECT_EQ(preview.Mark(*level), nullptr);
    preview.Advance(*level, level.random, kFrame, perFrame);
    EXPECT_EQ(preview.Mark(*level), nullptr);
    falling->fixed = true;
    falling->velocity = CVector(0, 0);
    level->moving_count--;
    for (unsigned i = 0; i < needed; i++)
        preview.Advance(*level, level.random, kFrame, perFrame);
    EXPECT_NE(preview.Mark(*level), nullptr);

    level->dropper_angle = 0.23;
    EXPECT_EQ(preview.Mark(*level), nullptr);
    const LandingPrediction turned = PredictLanding(*level, level.random, kFrame);
    for (int i = 0; i < 100 && !preview.Mark(*level); i++)
        preview.Advance(*level, level.random, kFrame, perFrame);
    ASSERT_NE(preview.Mark(*level), nullptr);
    EXPECT_EQ(preview.Mark(*level)->position.x, turned.position.x);
    EXPECT_EQ(preview.Mark(*level)->position.y, turned.position.y);

    // A drop takes the bubble out of the nozzle: no mark until the next one is there and predicted.
    level->fire_requested = true;
    GameLogicRunLogic(*level, level.random, kFrame);
    preview.Advance(*level, level.random, kFrame, perFrame);
    EXPECT_EQ(preview.Mark(*level), nullptr);
}

// The game steps a level with whole milliseconds between frames, at sixty a second 17, 17 and 16.
// Left alone the mark comes within seconds and stays; after a drop, once things settle, it is back.
TEST(LandingPreview, StaysOnAStillBoardAndComesBackAfterEachDrop)
{
    const unsigned kMilliseconds[] = { 17, 17, 16 };
    const int levels[][3] = { { 0, 0, 0 }, { 1, 1, 5 }, { 2, 3, 9 } };
    for (const auto& l : levels)
    {
        SCOPED_TRACE(std::to_string(l[0]) + "/" + std::to_string(l[1]) + "/" + std::to_string(l[2]));
        TestLevel level(l[0], unsigned(l[1]), unsigned(l[2]), 7);
        CLandingPreview preview;
        unsigned frame = 0;
        auto play = [&](double seconds)
        {
            for (double t = 0; t < seconds; frame++)
            {
                const double step = kMilliseconds[frame % 3] / 1000.0;
                GameLogicRunLogic(*level, level.random, step);
                preview.Advance(*level, level.random, step);
                t += step;
            }
        };
        for (int round = 0; round < 3; round++)
        {
            SCOPED_TRACE("after drop " + std::to_string(round));
            // Soon once the level opens, and for good.
            play(4);
            if (round == 0)
                EXPECT_NE(preview.Mark(*level), nullptr) << "after 4 s";
            play(26);
            ASSERT_EQ(level->state, kLevelPlaying);
            EXPECT_NE(preview.Mark(*level), nullptr) << "after 30 s";
            if (round > 0)
                level->dropper_angle += 0.2;
            level->fire_requested = true;
        }
    }
}
