// Whole levels played through the real screens by a scripted player that aims with the mouse and
// drops with the drop key, as a player would. With ORBVAULT_SCREENSHOTS set to a folder, screenshots
// of the moments worth seeing are kept there.
#include "Game.h"
#include "GameLevelMenu.h"
#include "GameLevelWonMenu.h"
#include "GameLogic.h"
#include "GameLossPlate.h"
#include "GameStageMenu.h"
#include "KestrelConfiguration.h"
#include "KestrelEngine.h"
#include "LevelPreview.h"
#include "support/PlayHarness.h"
#include "support/Screenshots.h"
#include "util/Random.h"

#include <gtest/gtest.h>

#include <wx/defs.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace PlayHarness;

namespace
{
const double kPi = 3.14159265358979323846;

void Shot(const char* name)
{
    EXPECT_TRUE(SaveScreen(name)) << name;
}

// The angle in turns, clockwise from up, nearest to `near`, under which the point lies.
double AngleOf(const CPoint& p, double near)
{
    double t = std::atan2(p.x, p.y) / (2 * kPi);
    t += std::round(near - t);
    return t;
}

// True if nothing settled lies further out along the ray through the ball, so a drop aimed at it lands on it.
bool IsExposed(const GameState& state, const GameState::Ball& ball)
{
    const double length = std::hypot(ball.position.x, ball.position.y);
    if (length == 0)
        return false;
    const double ux = ball.position.x / length, uy = ball.position.y / length;
    for (unsigned i = 0; i < state.ball_count; ++i)
    {
        const GameState::Ball& other = *state.balls[i];
        if (&other == &ball)
            continue;
        const double along = other.position.x * ux + other.position.y * uy;
        const double across = std::fabs(other.position.x * uy - other.position.y * ux);
        if (along > length && across < 0.04)
            return false;
    }
    return true;
}

// Picks where to drop the front bubble: an exposed ball of its colour, best one that already has a
// partner of that colour and a star nearby; failing that, any exposed ball.
bool ChooseTarget(const GameState& state, double& angle)
{
    const unsigned char color = state.dropper_queue[0].color;
    double best = -1;
    for (unsigned i = 0; i < state.ball_count; ++i)
    {
        const GameState::Ball& ball = *state.balls[i];
        if (ball.world || !ball.fixed || !IsExposed(state, ball))
            continue;
        double score = 0;
        if (ball.color == color)
        {
            score = 10 + (ball.has_star ? 8 : 0);
            for (unsigned n = 0; n < ball.neighbor_count; ++n)
            {
                score += ball.neighbors[n]->color == color ? 6 : 0;
                score += ball.neighbors[n]->has_star ? 3 : 0;
            }
        }
        // Among equals, the nearer the less turning.
        score -= std::fabs(AngleOf(ball.position, state.dropper_angle) - state.dropper_angle);
        if (score > best)
        {
            best = score;
            angle = AngleOf(ball.position, state.dropper_angle);
        }
    }
    return best > -1;
}

// One decision of the player per frame: turn toward the target with the mouse, and drop when aimed,
// the front bubble is at the nozzle.
struct Player
{
    bool Step()
    {
        if (gEngineData->handler != GameEventHandler)
            return false;
        GameState& state = *Current<GameState>();
        // The clock is read twice a frame; decide once, after the logic has used the last input.
        if (gEngineData->frame_count == last_frame || state.mouse_motion != 0 || state.fire_requested)
            return false;
        last_frame = gEngineData->frame_count;
        if (state.state != 0 && state.state != 2)
            return false;
        if (state.dropper_count == 0 || state.dropper_queue[0].position < 0.99)
            return false;
        double angle = 0;
        if (!ChooseTarget(state, angle))
            return false;
        const double turn = angle - state.dropper_angle;
        if (std::fabs(turn) > 0.0005)
        {
            // The logic turns by motion * 5e-5 * turn_speed / distance turns.
            CVector motion(turn * state.dropper_distance / (5e-5 * state.turn_speed), 0);
            gEngineData->handler(gEngineData->handler_data, kEventMouseDelta, &motion);
            return false;
        }
        Send(kEventChar, config_get_control_fire());
        ++drops;
        if (drops == 12)
            Shot("play-level");
        return false;
    }
    int drops = 0;
    uint32_t last_frame = 0;
};

// The same player with the landing preview on: when aimed it waits for the mark, drops, and follows
// each bubble to where it comes to rest. A mark worked out while nothing else moves is exact; one worked
// out while other balls were still loose is the latest guess, counted apart.
struct MarkedPlayer
{
    struct Drop
    {
        GameState::Ball* ball;
        LandingPrediction mark;
        bool still; // nothing else was loose when it was dropped
    };
    bool Step()
    {
        if (gEngineData->handler != GameEventHandler)
            return false;
        GameState& state = *Current<GameState>();
        if (gEngineData->frame_count == last_frame || state.mouse_motion != 0 || state.fire_requested)
            return false;
        last_frame = gEngineData->frame_count;
        // A record that leaves play goes to the end of the pool, where the next drop takes it: each is
        // looked at before the next drop.
        for (size_t i = 0; i < drops.size();)
        {
            const Drop& d = drops[i];
            const bool inPlay = d.ball->index < state.ball_count && state.balls[d.ball->index] == d.ball;
            if (inPlay && !d.ball->fixed)
            {
                ++i;
                continue;
            }
            const bool on
                = d.mark.outcome == (inPlay ? LandingPrediction::kSettles : LandingPrediction::kBursts)
                && d.ball->position.x == d.mark.position.x && d.ball->position.y == d.mark.position.y;
            (d.still ? still : moving)++;
            if (!on)
                (d.still ? missedStill : missedMoving)++;
            drops.erase(drops.begin() + long(i));
        }
        if (state.state != 0 || state.dropper_count == 0 || state.dropper_queue[0].position < 0.99)
            return false;
        double angle = 0;
        if (!ChooseTarget(state, angle))
            return false;
        const double turn = angle - state.dropper_angle;
        if (std::fabs(turn) > 0.0005)
        {
            CVector motion(turn * state.dropper_distance / (5e-5 * state.turn_speed), 0);
            gEngineData->handler(gEngineData->handler_data, kEventMouseDelta, &motion);
            waited = 0;
            return false;
        }
        // A drop that never comes to rest has no mark; it is dropped after a while all the same.
        const LandingPrediction* mark = GameLevelLandingMark();
        if (!mark && ++waited < 600)
            return false;
        waited = 0;
        if (mark)
            drops.push_back({ state.balls[state.ball_count], *mark, state.moving_count == 0 });
        else
            ++unmarked;
        Send(kEventChar, config_get_control_fire());
        return false;
    }
    uint32_t last_frame = 0;
    int waited = 0;
    std::vector<Drop> drops;
    int still = 0, moving = 0, missedStill = 0, missedMoving = 0, unmarked = 0;
};

class ScriptedPlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSaved = gGameSessionScreens;
        // The same level and the same play every run: the frame clock is fixed, so is the seed.
        CRandom::sGenericSeed = 7;
        config_set_player_difficulty(0);
        config_set_music_control(2);
        config_set_has_run_tutorial(1);
        config_set_current_stage_easy(0);
        config_set_current_level_easy(0, 0);
        config_set_max_level_easy(0);
        config_set_high_scores_easy(0, 0);
    }
    void TearDown() override
    {
        gGameSessionScreens = mSaved;
        ClearScript();
        ResetQuit();
    }
    GameSessionScreens mSaved;
};

// Lets the given number of clock readings pass.
Step Pause(int readings)
{
    auto left = std::make_shared<int>(readings);
    return [left] { return --*left <= 0; };
}

Step On(KestrelEventHandler handler)
{
    return [handler] { return gEngineData->handler == handler; };
}

TEST_F(ScriptedPlayTest, AnEasyLevelWonByHandIsRecordedAndUnlocksTheNext)
{
    gGameSessionScreens.level_won = GameRunLevelWonMenu;
    Player player;
    uint32_t final_state = 99;
    int won_screen_readings = 0;
    unsigned level_offered = 99;
    SetScript({ On(StageMenu::MenuEventHandler), Pause(40),
        []
        {
            Shot("play-stages");
            Type(WXK_RETURN);
            return true;
        },
        On(LevelMenu::MenuEventHandler), Pause(40),
        []
        {
            Shot("play-levels");
            Type(WXK_RETURN);
            return true;
        },
        On(GameEventHandler),
        [&]
        {
            if (gEngineData->handler == GameEventHandler)
            {
                final_state = Current<GameState>()->state;
                return player.Step();
            }
            return true;
        },
        // The level-won screen: a few seconds of rain, then a click.
        [&]
        {
            if (gEngineData->handler != LevelWonMenu::MenuEventHandler)
                return true;
            if (++won_screen_readings < 600)
                return false;
            Shot("play-level-won");
            SendMouse(kEventMouseUp, 10, 10);
            return true;
        },
        On(LevelMenu::MenuEventHandler),
        [&]
        {
            level_offered = Current<LevelMenuState>()->current;
            Type(WXK_LEFT);
            return true;
        },
        [] { return Current<LevelMenuState>()->current == 0 && Current<LevelMenuState>()->target == 0; },
        Pause(20),
        []
        {
            Shot("play-levels-after");
            Type(WXK_ESCAPE);
            return true;
        },
        On(StageMenu::MenuEventHandler),
        []
        {
            Type(WXK_ESCAPE);
            return true;
        } });
    GameRunGame();

    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(final_state, 7u);
    EXPECT_GT(won_screen_readings, 0);
    EXPECT_EQ(level_offered, 1u) << "the level screen comes back with the next level in front";
    EXPECT_GT(config_array_get_high_scores_easy()[0], 0);
    EXPECT_EQ(config_get_max_level_easy(), 1);
    EXPECT_EQ(config_get_current_level_easy(0), 0) << "the level last in front is remembered";
    RecordProperty("drops", player.drops);
    RecordProperty("seconds", config_array_get_high_scores_easy()[0]);
}

TEST_F(ScriptedPlayTest, ALevelIsLostWhenTheBubblesRunOut)
{
    // The first level of Hard's last stage has 55 bubbles for 8 stars; every one dropped straight
    // down at the same spot leaves the stars trapped.
    config_set_player_difficulty(2);
    config_set_current_stage_hard(3);
    config_set_current_level_hard(3, 0);
    config_set_max_level_hard(30);
    config_set_high_scores_hard(30, 0);
    uint32_t final_state = 99;
    uint32_t remaining = 99;
    bool shot = false;
    bool plate = false;
    SetScript({ On(StageMenu::MenuEventHandler),
        []
        {
            Type(WXK_RETURN);
            return true;
        },
        On(LevelMenu::MenuEventHandler),
        []
        {
            Type(WXK_RETURN);
            return true;
        },
        On(GameEventHandler),
        [&]
        {
            if (gEngineData->handler != GameEventHandler)
                return true;
            GameState& state = *Current<GameState>();
            final_state = state.state;
            remaining = state.bubbles_remaining;
            if (!shot && state.bubbles_remaining < 20)
            {
                Shot("play-pile");
                shot = true;
            }
            if (state.dropper_count > 0 && state.dropper_queue[0].position >= 0.99)
                Send(kEventChar, config_get_control_fire());
            return false;
        },
        // The loss says so over the level; a key pressed and released on the plate moves on.
        On(LossPlateEventHandler),
        [&]
        {
            plate = true;
            Send(kEventKeyDown, ' ');
            Send(kEventKeyUp, ' ');
            return true;
        },
        On(LevelMenu::MenuEventHandler),
        []
        {
            Type(WXK_ESCAPE);
            return true;
        },
        On(StageMenu::MenuEventHandler),
        []
        {
            Type(WXK_ESCAPE);
            return true;
        } });
    GameRunGame();

    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(final_state, 6u);
    EXPECT_EQ(remaining, 0u);
    EXPECT_TRUE(plate);
    EXPECT_EQ(config_array_get_high_scores_hard()[30], 0);
    EXPECT_EQ(config_get_max_level_hard(), 30);
    EXPECT_EQ(config_get_current_stage_hard(), 3);
}
}

// With the landing preview on the level plays as before, and every bubble dropped on a mark comes to
// rest on that very point (or bursts there) as the game steps it frame by frame.
TEST_F(ScriptedPlayTest, WithTheLandingPreviewEveryDropComesToRestOnItsMark)
{
    config_set_landing_preview(1);
    gGameSessionScreens.level_won = [](GameConfig&) {};
    MarkedPlayer player;
    uint32_t final_state = 99;
    SetScript({ On(StageMenu::MenuEventHandler),
        []
        {
            Type(WXK_RETURN);
            return true;
        },
        On(LevelMenu::MenuEventHandler),
        []
        {
            Type(WXK_RETURN);
            return true;
        },
        On(GameEventHandler),
        [&]
        {
            if (gEngineData->handler != GameEventHandler)
                return true;
            final_state = Current<GameState>()->state;
            return player.Step();
        },
        On(LevelMenu::MenuEventHandler),
        []
        {
            Type(WXK_ESCAPE);
            return true;
        },
        On(StageMenu::MenuEventHandler),
        []
        {
            Type(WXK_ESCAPE);
            return true;
        } });
    GameRunGame();
    config_set_landing_preview(0);

    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(final_state, 7u);
    EXPECT_GE(player.still, 5);
    EXPECT_EQ(player.missedStill, 0) << "of " << player.still;
    RecordProperty("drops_still", player.still);
    RecordProperty("drops_while_moving", player.moving);
    RecordProperty("missed_while_moving", player.missedMoving);
    RecordProperty("drops_unmarked", player.unmarked);
}
