// The tutorial: its fixed level and its step rules, driven through its own input handler.
#include "GameTutorial.h"

#include "Game.h"

#include "KestrelConfiguration.h"
#include "KestrelEngine.h"
#include "util/Random.h"

#include <gtest/gtest.h>

#include <wx/defs.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
const double kFrame = 1.0 / 60;
const uint8_t kBlue = 3;

// Works the tutorial the way the game does: input goes through GameEventHandler, which notes it in
// the state, and the next TutorialRunFrame acts on it. A test that sends input must therefore run
// a frame before it looks at the step.
class TutorialScreen : public testing::Test
{
protected:
    TutorialScreen()
        : holder(new TutorialState())
        , state(*holder)
        , random(kTutorialSeed)
    {
        // Bound here so that the tests do not depend on the player's settings: 32 drops, 314 turns
        // left and 316 turns right.
        gConfigurationSettings.control_fire = 32;
        gConfigurationSettings.control_left = 314;
        gConfigurationSettings.control_right = 316;
        TutorialInitState(state, random);
    }
    ~TutorialScreen() override { GameLogicFreeState(state); }

    void Send(unsigned code, int key = 0)
    {
        CScreenPoint point(100, 100);
        // The payload's type follows the code: the 0x200 group points to an int key, quit has
        // none, and the rest point to a screen position. Both locals live only for this call,
        // which is enough as the handler runs inside it.
        void* payload = (code & 0xF00) == 0x200 ? static_cast<void*>(&key)
            : code == kEventQuit                ? nullptr
                                                : static_cast<void*>(&point);
        ::Tutorial::GameEventHandler(&state, code, payload);
    }
    // The press without its release. Continuing needs the release, so this alone never moves a
    // waiting plate on.
    void Press(int key)
    {
        Send(kEventKeyDown, key);
        Send(kEventChar, key);
    }
    void Frame() { TutorialRunFrame(state, random, kFrame); }
    void Continue()
    {
        Press(13);
        Send(kEventKeyUp, 13);
        Frame();
    }
    // Runs frames until the step changes or the time runs out; returns the frames taken.
    int FramesUntilStepChanges(double seconds)
    {
        uint32_t step = state.step;
        int frames = 0;
        // A result below seconds * 60 proves that the step changed; 20 seconds allows 1200 frames.
        // Running out of time is not a failure here, so callers check for it.
        while (state.step == step && frames < seconds * 60)
        {
            Frame();
            ++frames;
        }
        return frames;
    }
    // Turns the dropper to face a world point.
    void AimAt(const CPoint& p) { state.dropper_angle = std::atan2(p.x, p.y) / kTwoPi; }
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
    // The first frame brings up step 1, then each Continue moves on by one. A failed ASSERT
    // returns from this helper only, and the calling test carries on.
    void ReachStep3()
    {
        Frame();
        Continue();
        Continue();
        ASSERT_EQ(state.step, 3u);
    }

    // Must stay declared before state, which refers to the object it owns.
    std::unique_ptr<TutorialState> holder;
    TutorialState& state;
    CRandom random;
};
}

TEST_F(TutorialScreen, LogicIsFrozenUntilTheFirstContinue)
{
    Frame();
    EXPECT_EQ(state.step, 1u);
    // The turning key goes down while step 1 is still frozen, so neither the clock nor the dropper
    // may move in the 30 frames that follow.
    Send(kEventKeyDown, 316);
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_FALSE(state.run_logic);
    EXPECT_EQ(state.elapsed_time, 0);
    EXPECT_EQ(state.dropper_angle, 0);

    Continue();
    EXPECT_EQ(state.step, 2u);
    EXPECT_TRUE(state.run_logic);
    // Continue runs a single frame, so the frame that leaves step 1 already runs the logic.
    EXPECT_GT(state.elapsed_time, 0);
    // The step change drops the held key, so the dropper stays put.
    EXPECT_FALSE(state.right_held);
    EXPECT_EQ(state.dropper_angle, 0);
}

TEST_F(TutorialScreen, OnlyReleasesOfReturnEnterOrTheButtonContinue)
{
    struct Case
    {
        unsigned code;
        int key;
        bool advances;
        bool quits;
    } cases[] = {
        { kEventKeyDown, 13, false, false },
        { kEventChar, 13, false, false },
        { kEventKeyUp, 13, true, false },
        { kEventKeyUp, 370, true, false },
        { kEventMouseUp, 0, true, false },
        { kEventMouseDown, 0, false, false },
        { kEventKeyUp, 32, false, false },
        { kEventKeyDown, 27, false, false },
        { kEventKeyUp, 27, false, true },
        { kEventQuit, 0, false, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.key);
        // Each case gets its own state, as one that advances or quits would spoil the next.
        std::unique_ptr<TutorialState> fresh(new TutorialState());
        CRandom r(kTutorialSeed);
        TutorialInitState(*fresh, r);
        // One frame is needed to reach step 1, the first plate that waits for a continue.
        TutorialRunFrame(*fresh, r, kFrame);
        ASSERT_EQ(fresh->step, 1u);
        int key = c.key;
        CScreenPoint point(1, 1);
        ::Tutorial::GameEventHandler(
            fresh.get(), c.code, (c.code & 0xF00) == 0x200 ? (void*)&key : (void*)&point);
        TutorialRunFrame(*fresh, r, kFrame);
        // Quitting does not advance: the two cases that quit stay on step 1.
        EXPECT_EQ(fresh->step, c.advances ? 2u : 1u);
        EXPECT_EQ(fresh->quit, c.quits);
        // A continue is used up by the frame it arrived in.
        EXPECT_FALSE(fresh->continue_pressed);
        EXPECT_FALSE(fresh->clicked);
        GameLogicFreeState(*fresh);
    }
}

TEST_F(TutorialScreen, EscapeReleaseLeavesFromEveryStep)
{
    for (uint32_t step = 0; step <= 8; ++step)
    {
        SCOPED_TRACE(step);
        std::unique_ptr<TutorialState> s(new TutorialState());
        CRandom r(kTutorialSeed);
        TutorialInitState(*s, r);
        s->step = step;
        // As in a real walk through: the logic is frozen in steps 0 and 1 and runs from step 2 on.
        s->run_logic = step > 1;
        int key = 27;
        ::Tutorial::GameEventHandler(s.get(), kEventKeyDown, &key);
        EXPECT_FALSE(s->quit);
        ::Tutorial::GameEventHandler(s.get(), kEventKeyUp, &key);
        // No frame is run here: the handler sets quit itself, whereas a continue waits for the
        // next frame.
        EXPECT_TRUE(s->quit);
        GameLogicFreeState(*s);
    }
}

TEST_F(TutorialScreen, TurningWithTheKeysReachesTheAimAndADropAdvancesAtOnce)
{
    ReachStep3();
    EXPECT_TRUE(state.show_squares);
    Send(kEventKeyDown, 316);
    // Strictly less than the limit, so the loop ended on a step change and not on the clock.
    ASSERT_LT(FramesUntilStepChanges(20), 20 * 60);
    ASSERT_EQ(state.step, 4u);
    // 0.0889 of a turn is 32 degrees and 1/180 of a turn is 2, the same margin the aim step
    // allows.
    EXPECT_NEAR(state.dropper_angle, 0.08888888888888889, 1.0 / 180);
    EXPECT_FALSE(state.right_held);
    ASSERT_EQ(state.dropper_count, 1u);

    // A drop asked for before the bubble reaches the nozzle is lost.
    Press(32);
    Frame();
    EXPECT_EQ(state.moving_count, 0u);
    EXPECT_EQ(state.dropper_count, 1u);

    // Waits for the bubble to travel from 0 to the nozzle, ten seconds at most. The queue can be
    // read without a count check, as the drop above was lost and the bubble is still in it.
    for (int i = 0; i < 600 && state.dropper_queue[0].position < 0.99; ++i)
        Frame();
    ASSERT_GE(state.dropper_queue[0].position, 0.99);
    // Two more seconds at the nozzle, in which a refill would show up as a second bubble.
    for (int i = 0; i < 120; ++i)
        Frame();
    // No refills in the tutorial.
    EXPECT_EQ(state.dropper_count, 1u);
    EXPECT_EQ(state.step, 4u);

    Press(32);
    Frame();
    EXPECT_EQ(state.moving_count, 1u);
    EXPECT_EQ(state.dropper_count, 0u);
    // The step is allowed one more frame after the drop; the bubble still counts as moving, so
    // landing is not what advances it.
    Frame();
    EXPECT_EQ(state.step, 5u);
    EXPECT_EQ(state.moving_count, 1u) << "advanced before the bubble landed";
}

// Shift, Control, Alt and the keypad's keys send no character of their own code, only a press: bound
// to Drop, the press drops, in the tutorial as in play, or the keyboard alone could never drop.
TEST_F(TutorialScreen, ADropKeyWithoutACharacterDropsOnItsPress)
{
    const int swapped[][3] = { { WXK_SHIFT, WXK_LEFT, WXK_RIGHT }, { WXK_NUMPAD_INSERT, 'A', 'D' },
        { WXK_LEFT, WXK_SPACE, WXK_RIGHT } };
    for (const auto& keys : swapped)
    {
        SCOPED_TRACE(keys[0]);
        gConfigurationSettings.control_fire = keys[0];
        gConfigurationSettings.control_left = keys[1];
        gConfigurationSettings.control_right = keys[2];
        state.fire_requested = false;
        Send(kEventKeyDown, keys[0]);
        EXPECT_TRUE(state.fire_requested);
        EXPECT_FALSE(state.left_held || state.right_held);
        // The turn keys turn and do not drop.
        state.fire_requested = false;
        Press(keys[1]);
        EXPECT_TRUE(state.left_held);
        EXPECT_FALSE(state.fire_requested);
        Send(kEventKeyUp, keys[1]);

        std::unique_ptr<GameState> level(new GameState());
        int key = keys[0];
        ::GameEventHandler(level.get(), kEventKeyDown, &key);
        EXPECT_TRUE(level->fire_requested);
    }
}

TEST_F(TutorialScreen, TwoWellAimedBlueBubblesBurstTheMarkedOne)
{
    // The marked bubble has no blue neighbour: the first blue settles beside it, the second must go
    // into the pocket next to both. (Aimed at the marked bubble again, the second one grazes the first
    // and, keeping its sideways speed, runs off round the world.)
    const CPoint blue(0.12037747500000001, 0.0695);
    const GameState::Ball* marked = BallAt(blue);
    ASSERT_NE(marked, nullptr);
    // Copied because both aims are worked out from it after the first bubble has landed.
    const CPoint centre = marked->position;
    state.step = 5;
    state.run_logic = true;
    state.target = blue;

    // Drops one bubble and sees it through: up to ten seconds for the refill to reach the nozzle,
    // then up to twenty until nothing moves. A failed ASSERT leaves only the lambda, not the test.
    auto drop_at = [&](const CPoint& aim)
    {
        // The count is tested first because the queue is empty until the refill comes.
        for (int i = 0; i < 10 * 60 && !(state.dropper_count && state.dropper_queue[0].position >= 0.99); ++i)
            Frame();
        ASSERT_EQ(state.dropper_count, 1u);
        EXPECT_EQ(state.dropper_queue[0].color, kBlue);
        // Aimed directly before the press, with no frame between that could turn the dropper.
        AimAt(aim);
        Press(32);
        Frame();
        ASSERT_EQ(state.moving_count, 1u);
        for (int i = 0; i < 20 * 60 && state.moving_count; ++i)
            Frame();
        ASSERT_EQ(state.moving_count, 0u);
    };

    drop_at(centre);
    ASSERT_EQ(state.step, 5u);
    const GameState::Ball* first = nullptr;
    for (unsigned i = 0; i < state.ball_count; ++i)
    {
        const GameState::Ball* b = state.balls[i];
        // Touching bubbles are 0.04 apart and the next nearest grid places about 0.069, so 0.041
        // takes in direct neighbours only.
        if (b != marked && b->color == kBlue
            && std::hypot(b->position.x - centre.x, b->position.y - centre.y) < 0.041)
            first = b;
    }
    ASSERT_NE(first, nullptr) << "the first blue bubble did not settle beside the marked one";

    // The grid point touching both, on the outer side.
    const CPoint mid((centre.x + first->position.x) / 2, (centre.y + first->position.y) / 2);
    const double dx = first->position.x - centre.x, dy = first->position.y - centre.y;
    // The pocket makes an equal-sided triangle with the two bubbles, so it lies 0.04 * sqrt(3) / 2
    // = 0.0346 from their midpoint, at a right angle to the line between them. Dividing by that
    // line's length, about 0.04, gives k = 0.866 as the factor for the turned vector.
    const double k = 0.04 * std::sqrt(3.0) / 2 / std::hypot(dx, dy);
    CPoint pocket(mid.x - dy * k, mid.y + dx * k);
    // There is such a point on either side of the line. Bubbles come in from outside, so the one
    // farther from the world's centre is kept.
    if (std::hypot(pocket.x, pocket.y) < std::hypot(mid.x, mid.y))
        pocket = CPoint(mid.x + dy * k, mid.y - dx * k);
    drop_at(pocket);
    // One more frame lets the step rule notice that the marked bubble is gone.
    Frame();
    EXPECT_EQ(BallAt(blue), nullptr);
    EXPECT_EQ(state.step, 6u);
}

TEST_F(TutorialScreen, WholeWalkThroughByScriptedInput)
{
    ReachStep3();
    Send(kEventKeyDown, 316);
    FramesUntilStepChanges(20);
    ASSERT_EQ(state.step, 4u);
    // Presses on every frame; those before the bubble reaches the nozzle are lost, and the first
    // one after it drops.
    for (int i = 0; i < 600 && state.step == 4; ++i)
    {
        Press(32);
        Frame();
    }
    ASSERT_EQ(state.step, 5u);

    // Steps 5 and 6: keep dropping blue bubbles onto the marked bubble until it bursts.
    for (uint32_t step = 5; step <= 6; ++step)
    {
        // Read afresh for each step, since step 6 marks another bubble than step 5.
        CPoint target = state.target;
        ASSERT_NE(BallAt(target), nullptr) << step;
        int frames = 0;
        // Two minutes a step at most, 7200 frames. Shots may miss or settle beside the target, so
        // the number of drops is left open.
        while (state.step == step && frames < 120 * 60)
        {
            AimAt(target);
            Press(32);
            Frame();
            ++frames;
            // Checked on each frame because bursting bubbles and freeing a star could otherwise
            // end the level.
            ASSERT_EQ(state.state, 3u);
        }
        ASSERT_EQ(state.step, step + 1) << "target still there after " << frames << " frames";
    }
    // The level starts with two stars, and bursting the target of step 6 frees at least one.
    EXPECT_LT(state.stars_remaining, 2u);
    EXPECT_TRUE(state.show_line);

    Continue();
    EXPECT_EQ(state.step, 8u);
    EXPECT_FALSE(state.quit);
    // Step 8 is the last plate, so continuing from it goes to 9 and leaves the tutorial.
    Continue();
    EXPECT_EQ(state.step, 9u);
    EXPECT_TRUE(state.quit);
    // Tutorial mode to the end: never won or lost.
    EXPECT_EQ(state.state, 3u);
}

TEST_F(TutorialScreen, PlateTextsInOrder)
{
    EXPECT_STREQ(kTutorialStrings[0],
        "Welcome to Orb Vault!\n\nA BubbleStorm raced through the galaxy and trapped all the Stars.\n\nPress "
        "Return or click (A on a gamepad) to Continue.");
    EXPECT_STREQ(kTutorialStrings[7],
        "Free all the stars without running out of bubbles to complete each level.\n\nGood Luck!\n\n"
        "Press Return or click (A on a gamepad) to Continue.");
    EXPECT_EQ(kTutorialStrings[8], nullptr);
}

// The plates a player reads: the dropper has one readable name, the game its own, and every plate that
// waits for Return says so, with the click and the gamepad's A that continue as well.
TEST_F(TutorialScreen, PlatesNameTheDropperAndSayWhenReturnContinues)
{
    const std::string continueLine = "Press Return or click (A on a gamepad) to Continue.";
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i + 1);
        const std::string text = kTutorialStrings[i];
        EXPECT_EQ(text.find("DedidiZeduvoz"), std::string::npos);
        EXPECT_EQ(text.find("OrbVault"), std::string::npos);
        // Plates 1, 2, 7 and 8 wait for Return (or a click); the others for an action they name.
        const bool waitsForReturn = i == 0 || i == 1 || i == 6 || i == 7;
        const bool endsWithContinue = text.size() >= continueLine.size()
            && text.compare(text.size() - continueLine.size(), continueLine.size(), continueLine) == 0;
        EXPECT_EQ(endsWithContinue, waitsForReturn);
    }
    for (int i : { 1, 2, 6 })
        EXPECT_NE(std::string(kTutorialStrings[i]).find("Bubble Dropper"), std::string::npos) << i + 1;
    // The turning and dropping plates name every way to do it: the mouse, the keys and the gamepad's
    // stick, d-pad and A, which the pad gives in play.
    const std::string turning = kTutorialStrings[2], dropping = kTutorialStrings[3];
    for (const char* way : { "mouse", "arrow keys", "gamepad's stick or d-pad" })
        EXPECT_NE(turning.find(way), std::string::npos) << way;
    for (const char* way : { "clicking the mouse", "space bar", "gamepad's A button" })
        EXPECT_NE(dropping.find(way), std::string::npos) << way;
}
