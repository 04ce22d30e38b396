// Playing again and knowing where one stands, through the real level: the stars-left count follows the
// level, and Restart, from the pause menu or the loss plate, deals the same board again. With
// ORBVAULT_SCREENSHOTS set to a folder, screenshots of the counter, the pause menu and the plate are kept.
#include "Game.h"
#include "GameConfig.h"
#include "GameLogic.h"
#include "GameLossPlate.h"
#include "GamePausedMenu.h"
#include "GameStateHash.h"
#include "KestrelConfiguration.h"
#include "KestrelEngine.h"
#include "support/PlayHarness.h"
#include "support/Screenshots.h"
#include "util/Random.h"

#include <gtest/gtest.h>

#include <wx/defs.h>

#include <memory>
#include <vector>

using namespace PlayHarness;

namespace
{
// What a try looked like when it was first seen: its fingerprint and its board.
struct TryStart
{
    uint64_t hash;
    std::vector<uint32_t> board; // colour, star and position of every ball, then the queue's colours
};

uint32_t Bits(double v)
{
    return (uint32_t)(int64_t)(v * 1e6);
}

TryStart StartOf(const GameState& state)
{
    TryStart start { GameStateHash(state), {} };
    for (unsigned i = 0; i < state.ball_count; ++i)
    {
        const GameState::Ball& ball = *state.balls[i];
        start.board.insert(start.board.end(),
            { ball.color, ball.has_star ? 1u : 0u, Bits(ball.position.x), Bits(ball.position.y) });
    }
    for (unsigned k = 0; k < state.dropper_count; ++k)
        start.board.push_back(state.dropper_queue[k].color);
    return start;
}

unsigned StarsInPlay(const GameState& state)
{
    unsigned n = 0;
    for (unsigned i = 0; i < state.ball_count; ++i)
        n += state.balls[i]->has_star ? 1 : 0;
    return n;
}

// The level of the test: Hard's last stage, whose 55 bubbles dropped at one spot never free its 8 stars.
GameConfig HardLevel()
{
    GameConfig config {};
    config.difficulty = 2;
    config.stage = 3;
    config.level = 0;
    config.speed = 1;
    return config;
}

// A new try is in front once the level's handler has a level in play that has not run yet.
Step NewTry(std::vector<TryStart>& tries)
{
    return [&tries]
    {
        if (gEngineData->handler != GameEventHandler)
            return false;
        const GameState& state = *Current<GameState>();
        // The try before ends quit or lost, so a level playing is the new one.
        if (state.state != kLevelPlaying)
            return false;
        tries.push_back(StartOf(state));
        return true;
    };
}

Step On(KestrelEventHandler handler)
{
    return [handler] { return gEngineData->handler == handler; };
}

// Lets the given number of clock readings pass.
Step Pause(int readings)
{
    auto left = std::make_shared<int>(readings);
    return [left] { return --*left <= 0; };
}

// Pauses the level and ends the pause menu with the given button.
Step PauseWith(int result)
{
    return [result]
    {
        if (gEngineData->handler != GameEventHandler)
            return false;
        EndNextMenu(result);
        Send(kEventKeyDown, WXK_ESCAPE);
        Send(kEventKeyUp, WXK_ESCAPE);
        return true;
    };
}

class FairPlayTest : public ::testing::Test
{
protected:
    void SetUp() override { CRandom::sGenericSeed = 11; }
    void TearDown() override
    {
        ClearScript();
        ResetQuit();
    }
};
} // namespace

// Restart in the pause menu ends the try as Abort would and deals the same board and queue again; a level
// chosen anew is another board.
TEST_F(FairPlayTest, RestartFromThePauseMenuDealsTheSameBoard)
{
    std::vector<TryStart> tries;
    SetScript({ NewTry(tries), PauseWith(kPausedRestartId), NewTry(tries), PauseWith(wxID_CANCEL) });
    GameConfig config = HardLevel();
    EXPECT_EQ(kLevelQuit, GamePlayLevel(config));
    ASSERT_TRUE(ScriptDone());
    ASSERT_EQ(2u, tries.size());
    EXPECT_EQ(tries[0].hash, tries[1].hash);
    EXPECT_EQ(tries[0].board, tries[1].board);

    SetScript({ NewTry(tries), PauseWith(wxID_CANCEL) });
    EXPECT_EQ(kLevelQuit, GamePlayLevel(config));
    ASSERT_EQ(3u, tries.size());
    EXPECT_NE(tries[0].board, tries[2].board);
}

// Through a lost level the count of stars left is the number of stars still in the disc after every burst;
// a click on the plate plays the same board again, and the pause menu shows the count.
TEST_F(FairPlayTest, StarsLeftFollowTheLevelAndTheLossPlateTriesAgain)
{
    std::vector<TryStart> tries;
    unsigned mismatches = 0, frames = 0;
    bool shot = false;
    bool plate = false;
    SetScript({ NewTry(tries),
        [&]
        {
            if (gEngineData->handler != GameEventHandler)
                return true;
            const GameState& state = *Current<GameState>();
            ++frames;
            if (state.stars_remaining != StarsInPlay(state))
                ++mismatches;
            if (!shot && state.bubbles_remaining < 40)
            {
                EXPECT_TRUE(SaveScreen("fair-stars-left"));
                shot = true;
            }
            if (state.dropper_count > 0 && state.dropper_queue[0].position >= 0.99)
                Send(kEventChar, config_get_control_fire());
            return false;
        },
        On(LossPlateEventHandler), Pause(30),
        [&]
        {
            plate = true;
            EXPECT_TRUE(SaveScreen("fair-loss-plate"));
            SendMouse(kEventMouseDown, 10, 10);
            SendMouse(kEventMouseUp, 10, 10);
            return true;
        },
        NewTry(tries), PauseWith(wxID_CANCEL) });
    GameConfig config = HardLevel();
    EXPECT_EQ(kLevelQuit, GamePlayLevel(config));
    ASSERT_TRUE(ScriptDone());
    EXPECT_TRUE(plate);
    EXPECT_GT(frames, 100u);
    EXPECT_EQ(0u, mismatches);
    ASSERT_EQ(2u, tries.size());
    EXPECT_EQ(tries[0].hash, tries[1].hash);
    EXPECT_EQ(tries[0].board, tries[1].board);
}

