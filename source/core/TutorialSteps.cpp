// The tutorial's steps: what each plate waits for and what it sets up for the next.
#include "TutorialSteps.h"

#include "GameConfig.h"

#include <cstring>

namespace
{
// The blue of the bubble colours; the bubbles the tutorial hands out are blue.
const uint8_t kTutorialColor = 3;
// Step 3 waits for the dropper within 1/180 turn of 32 degrees.
const double kAimAngle = 0.08888888888888889;
// The square of 1/180, compared with a squared difference so that an aim off to either side counts
// alike. Angles are in turns: 32/360 is the aim above.
const double kAimWindow2 = 3.08641975308642e-05;

void AddTutorialBubble(TutorialStepState& state)
{
    // A queue that already holds six bubbles is left as it is.
    if (state.dropper_count >= 6)
        return;
    GameState::QueuedBall& ball = state.dropper_queue[state.dropper_count];
    ball.position = 0;
    ball.speed = 0;
    ball.color = kTutorialColor;
    state.dropper_count += 1;
}

void SetMarks(TutorialStepState& state, double x, double y, bool line, bool squares)
{
    state.target = CPoint { x, y };
    state.show_line = line;
    state.show_squares = squares;
}
}

void TutorialInitState(TutorialStepState& state, CRandom& random)
{
    GameConfig config;
    std::memset(&config, 0, sizeof config);
    GameLogicInitState(state, random, config);
    // These two are set last, so they replace whatever GameLogicInitState put there.
    state.dropper_distance = kTutorialDropperDistance;
    state.state = kLevelTutorial;
}

bool IsTutorialBallPresent(TutorialStepState& state)
{
    for (unsigned i = 0; i < state.ball_count; ++i)
    {
        const GameState::Ball* ball = state.balls[i];
        double dx = ball->position.x - state.target.x;
        double dy = ball->position.y - state.target.y;
        if (dx * dx + dy * dy < 0.0001)
            return true;
    }
    return false;
}

// Moves on by one step at most. A step's case tests its own condition and prepares the marks for
// the following step, so target always belongs to the step being waited on. Step 0 passes without
// input, and step 9 has no case, so it is final.
bool TutorialAdvanceStep(TutorialStepState& state)
{
    bool input = state.continue_pressed || state.clicked;
    uint32_t next = state.step;
    switch (state.step)
    {
    case 0:
        next = 1;
        break;
    case 1:
        if (input)
        {
            state.run_logic = true;
            SetMarks(state, 0, 0.4, true, false);
            next = 2;
        }
        break;
    case 2:
        if (input)
        {
            state.run_logic = true;
            SetMarks(state, 0.06, 0.103923, false, true);
            next = 3;
        }
        break;
    case 3:
    {
        double off = state.dropper_angle - kAimAngle;
        if (off * off <= kAimWindow2)
        {
            state.run_logic = true;
            state.show_line = false;
            state.show_squares = false;
            AddTutorialBubble(state);
            next = 4;
        }
        break;
    }
    case 4:
        // The bubble queued on leaving step 3 gives the player something to fire; this step waits
        // until something is moving.
        if (state.moving_count != 0)
        {
            state.run_logic = true;
            SetMarks(state, 0.12037747500000001, 0.0695, false, true);
            next = 5;
        }
        break;
    case 5:
    case 6:
        // The player can never run dry while a target is still to be hit.
        if (state.dropper_count == 0)
            AddTutorialBubble(state);
        // The test must come before SetMarks, which overwrites target. Step 5 looks for a ball at
        // the mark set by step 4, and step 6 for one at the mark set by step 5.
        if (!IsTutorialBallPresent(state))
        {
            state.run_logic = true;
            if (state.step == 5)
                SetMarks(state, 0.04, -0.139, false, true);
            else
                SetMarks(state, -0.06, 0.45, true, false);
            next = state.step + 1;
        }
        break;
    case 7:
        if (input)
        {
            state.run_logic = true;
            state.show_line = false;
            state.show_squares = false;
            next = 8;
        }
        break;
    case 8:
        if (input)
        {
            state.run_logic = true;
            state.show_line = false;
            state.show_squares = false;
            state.quit = true;
            next = 9;
        }
        break;
    default:
        break;
    }

    if (next == state.step)
        return false;
    state.step = next;
    // The input that finished a step must not carry over into the next one.
    state.mouse_motion = 0;
    state.left_held = false;
    state.right_held = false;
    state.fire_requested = false;
    return true;
}

bool TutorialRunFrame(TutorialStepState& state, CRandom& random, double frameTime)
{
    // The step rules run before the logic, so a step that sets run_logic takes effect in the same
    // frame.
    bool changed = TutorialAdvanceStep(state);
    if (state.run_logic)
        GameLogicRunLogic(state, random, frameTime);
    // Cleared every frame, used or not: a click made while aiming in step 3 cannot finish step 7
    // later, and one click cannot pass both step 1 and step 2.
    state.continue_pressed = false;
    state.clicked = false;
    return changed;
}
