// The tutorial's steps on its fixed level, without a display: the level, the aim step, the refills
// and the bursting steps.
#include "TutorialSteps.h"

#include "util/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
const double kFrame = 1.0 / 60;
const uint8_t kBlue = 3;

class TutorialScreen : public testing::Test
{
protected:
    TutorialScreen()
        : holder(new TutorialStepState())
        , state(*holder)
        , random(kTutorialSeed)
    {
        // The generator starts from the fixed seed, so every test begins on the same level; later
        // frames go on drawing from this same generator.
        TutorialInitState(state, random);
    }
    ~TutorialScreen() override { GameLogicFreeState(state); }

    void Frame() { TutorialRunFrame(state, random, kFrame); }
    // Matches by distance, as positions are computed values. Bubbles sit 0.04 apart, so a radius
    // of 0.01 cannot confuse neighbours. Gives null once the bubble is gone.
    const GameState::Ball* BallAt(const CPoint& p)
    {
        for (unsigned i = 0; i < state.ball_count; ++i)
        {
            const GameState::Ball* b = state.balls[i];
            if (std::hypot(b->position.x - p.x, b->position.y - p.y) < 0.01)
                return b;
        }
        return nullptr;
    }

    // Must stay declared before state, which is bound to what it owns; members are initialized in
    // this order.
    std::unique_ptr<TutorialStepState> holder;
    TutorialStepState& state;
    CRandom random;
};
}

TEST_F(TutorialScreen, AlwaysTheSameLevel)
{
    std::unique_ptr<TutorialStepState> other(new TutorialStepState());
    // A generator of its own, because the fixture's has already been drawn from and would give
    // another level.
    CRandom random2(kTutorialSeed);
    TutorialInitState(*other, random2);

    EXPECT_EQ(state.ball_count, 55u);
    EXPECT_EQ(state.color_count, 5u);
    EXPECT_EQ(state.stars_remaining, 2u);
    EXPECT_EQ(state.state, 3u);
    EXPECT_EQ(state.dropper_distance, 0.1885827471101601);
    EXPECT_EQ(state.dropper_count, 0u);
    // Has to stop the test on a mismatch, since the loop indexes both ball arrays with one count.
    ASSERT_EQ(other->ball_count, state.ball_count);
    for (unsigned i = 0; i < state.ball_count; ++i)
    {
        EXPECT_EQ(other->balls[i]->position.x, state.balls[i]->position.x);
        EXPECT_EQ(other->balls[i]->position.y, state.balls[i]->position.y);
        EXPECT_EQ(other->balls[i]->color, state.balls[i]->color) << i;
        EXPECT_EQ(other->balls[i]->has_star, state.balls[i]->has_star) << i;
    }
    GameLogicFreeState(*other);
}

TEST_F(TutorialScreen, TargetsAreBubblesOfTheSeededLevel)
{
    // Step 2 points at a bubble 30 degrees clockwise from up.
    const GameState::Ball* aimed = BallAt(CPoint(0.06, 0.103923));
    ASSERT_NE(aimed, nullptr);
    // With x passed first, atan2 measures clockwise from up instead of anticlockwise from the x
    // axis.
    EXPECT_NEAR(std::atan2(aimed->position.x, aimed->position.y) * 180 / M_PI, 30, 0.01);

    const GameState::Ball* blue = BallAt(CPoint(0.12037747500000001, 0.0695));
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->color, kBlue);

    const GameState::Ball* star = BallAt(CPoint(0.04, -0.139));
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->color, kBlue);
    EXPECT_TRUE(star->has_star);
}

// Angles are in whole turns. 0.0944 is 33.98 degrees and 0.0834 is 30.02, both within two degrees
// of 32; 0.0945 is 34.02 and 0.0833 is 29.99, both just outside.
TEST_F(TutorialScreen, AimStepWaitsForTwoDegreesOf32)
{
    struct Case
    {
        double angle;
        bool advances;
    } cases[] = { { 0.0944, true }, { 0.0945, false }, { 0.0834, true }, { 0.0833, false },
        { 0.08888888888888889, true }, { 0, false } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.angle);
        std::unique_ptr<TutorialStepState> s(new TutorialStepState());
        CRandom r(kTutorialSeed);
        TutorialInitState(*s, r);
        s->step = 3;
        // Switched on first so that the check below can see the step clear it.
        s->show_squares = true;
        s->dropper_angle = c.angle;
        EXPECT_EQ(TutorialAdvanceStep(*s), c.advances);
        EXPECT_EQ(s->step, c.advances ? 4u : 3u);
        // Completing the aim hands over exactly one blue bubble and clears the marks.
        EXPECT_EQ(s->dropper_count, c.advances ? 1u : 0u);
        if (c.advances)
        {
            EXPECT_EQ(s->dropper_queue[0].color, kBlue);
            // Position 0 is the start of the way to the nozzle, so the new bubble cannot be
            // dropped yet.
            EXPECT_EQ(s->dropper_queue[0].position, 0);
            EXPECT_FALSE(s->show_squares);
            EXPECT_FALSE(s->show_line);
        }
        GameLogicFreeState(*s);
    }
}

TEST_F(TutorialScreen, BurstingStepsRefillOneBlueBubbleWhenEmpty)
{
    // Jumps straight into the step, so what the earlier steps would have set is filled in by hand.
    // The target must be a bubble that is still there, or the step would advance.
    state.step = 5;
    state.run_logic = true;
    state.target = CPoint(0.12037747500000001, 0.0695);
    Frame();
    ASSERT_EQ(state.dropper_count, 1u);
    EXPECT_EQ(state.dropper_queue[0].color, kBlue);
    // Five seconds of frames: the refill happens only on an empty dropper and does not pile up.
    for (int i = 0; i < 300; ++i)
        Frame();
    EXPECT_EQ(state.dropper_count, 1u);
    EXPECT_EQ(state.step, 5u);

    // Not touched while it still holds a bubble, whatever its colour.
    state.dropper_queue[0].color = 1;
    Frame();
    EXPECT_EQ(state.dropper_count, 1u);
    EXPECT_EQ(state.dropper_queue[0].color, 1);
}

TEST_F(TutorialScreen, StarStepAdvancesAtOnceWhenItsBubbleIsAlreadyGone)
{
    const CPoint blue(0.12037747500000001, 0.0695);
    const CPoint star(0.04, -0.139);
    // BallAt hands out const pointers for looking only; the ball itself is not const, so the cast
    // is sound.
    GameState::Ball* b = const_cast<GameState::Ball*>(BallAt(star));
    ASSERT_NE(b, nullptr);
    DestroyBall(state, b);

    state.step = 5;
    state.run_logic = true;
    state.target = blue;
    Frame();
    Frame();
    // The blue one is still there.
    EXPECT_EQ(state.step, 5u);
    DestroyBall(state, const_cast<GameState::Ball*>(BallAt(blue)));
    // Steps move on one a frame. This frame sees the blue bubble gone and sets the star as target;
    // the next finds that one gone as well and goes from 6 to 7.
    Frame();
    EXPECT_EQ(state.step, 6u);
    EXPECT_EQ(state.target.x, star.x);
    Frame();
    EXPECT_EQ(state.step, 7u);
    EXPECT_TRUE(state.show_line);
    EXPECT_FALSE(state.show_squares);
}
