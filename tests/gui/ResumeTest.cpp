// Recordings of play in the real game: a level left by a quit is on disk up to its last step, is
// offered on the next start, and Continue brings it back exactly as it was, paused; Discard removes
// it; a won level's run is kept as its best and can be watched from the level screen.
#include "Game.h"
#include "GameLevelMenu.h"
#include "GameLevelWonMenu.h"
#include "GameLogic.h"
#include "GameRecordings.h"
#include "GameStageMenu.h"
#include "GameWatchRun.h"
#include "KestrelConfiguration.h"
#include "KestrelEngine.h"
#include "LevelRecording.h"
#include "support/PlayHarness.h"
#include "util/Random.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

namespace
{
using namespace PlayHarness;

const int kContinueId = 10101;
const int kDiscardId = 10102;

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

auto On(KestrelEventHandler handler)
{
    return [handler] { return gEngineData->handler == handler; };
}

// Plays level 3 of stage 1 on Easy for a while, turning and dropping, then quits from outside the
// game as a logout does; returns the recording's hash of the level as it stood at the quit.
uint64_t PlayAndQuit()
{
    config_set_player_difficulty(0);
    config_set_has_run_tutorial(1);
    config_set_max_level_easy(5);
    int frames = 0;
    uint64_t hash = 0;
    SetScript({ On(GameEventHandler),
        [&]
        {
            Send(kEventKeyDown, config_get_control_left());
            return true;
        },
        [&] { return ++frames > 70; },
        [&]
        {
            Send(kEventKeyUp, config_get_control_left());
            Type(' ');
            return true;
        },
        [&] { return ++frames > 200; },
        // Runs at every clock reading from here on, so the hash is that of the last step before the
        // level ends.
        [&]
        {
            Kestrel_PropogateQuit();
            if (GameState* state = Current<GameState>())
                hash = LevelRecordingHash(*state);
            return false;
        } });
    GameConfig config {};
    config.stage = 0;
    config.level = 2;
    config.max_level = 5;
    EXPECT_EQ(GamePlayLevel(config), kLevelQuit);
    ClearScript();
    ResetQuit();
    return hash;
}
} // namespace

TEST(LevelResume, AQuitLevelIsOfferedAndContinuesWhereItStoodPaused)
{
    GameRecordings_DiscardInterrupted();
    const uint64_t atQuit = PlayAndQuit();
    const std::string path = GameRecordings_InterruptedPath();
    LevelRecording recording;
    ASSERT_TRUE(GameRecordings_Load(path, recording));
    EXPECT_EQ(kRecordingInterrupted, recording.outcome);
    EXPECT_GT(recording.frame_count, 50u);
    const RecordingReplay replay = LevelRecordingReplay(recording);
    EXPECT_TRUE(replay.matched);
    EXPECT_EQ(atQuit, replay.final_hash) << "the file holds every step up to the quit";

    // Continue: the level comes back as it stood and is paused at once; Abort there ends it as today.
    uint64_t rebuilt = 0;
    bool pausedFirst = false;
    SetScript({ On(GameEventHandler),
        [&]
        {
            rebuilt = LevelRecordingHash(*Current<GameState>());
            EndNextMenu(wxID_CANCEL);
            return true;
        },
        On(LevelMenu::MenuEventHandler),
        [&]
        {
            pausedFirst = !Exists(path);
            EXPECT_EQ(2u, Current<LevelMenuState>()->current);
            Type(WXK_ESCAPE);
            return true;
        },
        On(StageMenu::MenuEventHandler),
        []
        {
            Type(WXK_ESCAPE);
            return true;
        } });
    EndNextMenu(kContinueId);
    GameOfferInterruptedLevel(GameRunGame);
    EXPECT_TRUE(ScriptDone());
    ClearScript();
    EXPECT_EQ(atQuit, rebuilt);
    EXPECT_TRUE(pausedFirst) << "abandoned from the pause menu, the level is over and its recording gone";
    EXPECT_FALSE(Kestrel_WantsQuit());
}

TEST(LevelResume, DiscardRemovesTheInterruptedLevel)
{
    PlayAndQuit();
    const std::string path = GameRecordings_InterruptedPath();
    ASSERT_TRUE(Exists(path));
    SetScript({ [] { return gEngineData->handler == GameEventHandler; } });
    EndNextMenu(kDiscardId);
    GameOfferInterruptedLevel(GameRunGame);
    EXPECT_FALSE(ScriptDone()) << "no level was played";
    ClearScript();
    EXPECT_FALSE(Exists(path));
}

TEST(LevelResume, TheDailyLevelIsNeverKeptToBeContinued)
{
    // A recording names a campaign level: continuing a daily there would count its win as that level's.
    GameRecordings_DiscardInterrupted();
    int frames = 0;
    SetScript({ On(GameEventHandler), [&] { return ++frames > 90; },
        []
        {
            Kestrel_PropogateQuit();
            return false;
        } });
    GameConfig config {};
    config.difficulty = 0;
    config.stage = 3;
    config.level = 4;
    config.level_seed = 12345;
    EXPECT_EQ(GamePlayLevel(config), kLevelQuit);
    ClearScript();
    ResetQuit();
    EXPECT_FALSE(Exists(GameRecordings_InterruptedPath()));
}

TEST(LevelResume, AWonRunIsKeptAsTheBestAndWatchedToTheWonScreen)
{
    // A won run, recorded headless: the first level, a turning bot that drops every 20 frames.
    GameConfig config {};
    CRandom random(1106), bot(1106 * 3 + 1);
    std::unique_ptr<GameState> state(new GameState());
    CLevelRecorder recorder;
    recorder.Begin(config, random);
    GameLogicInitState(*state, random, config);
    recorder.Flush(*state);
    int turn = 0, until = 0;
    for (int frame = 0; frame < 60 * 300 && state->state < kLevelEnded; frame++)
    {
        if (frame >= until)
        {
            turn = bot.Get(3);
            until = frame + 5 + bot.Get(60);
        }
        state->left_held = turn == 0;
        state->right_held = turn == 1;
        state->fire_requested = frame % 20 == 0;
        recorder.AddFrame(*state, 0.016);
        GameLogicRunLogic(*state, random, 0.016);
        state->play_bounce = state->play_fire = state->play_pop = state->play_star = false;
        if (frame % 60 == 59)
            recorder.Flush(*state);
    }
    const uint32_t end = state->state;
    ASSERT_EQ(kLevelWon, end);
    recorder.End(*state, kRecordingWon);
    GameLogicFreeState(*state);
    GameRecordings_SetWonRun(recorder.Bytes());
    GameRecordings_KeepBestRun(0, 0, 0);
    ASSERT_TRUE(GameRecordings_HasBestRun(0, 0, 0));

    // From the level screen: W asks for the run (its release comes once the run is showing and
    // does not end it), the run plays to the level-won screen, then the level screen is back; asked
    // again, Escape leaves at once.
    int frames = 0;
    bool stillWatching = false, wonScreen = false, back = false;
    SetScript({ On(LevelMenu::MenuEventHandler),
        []
        {
            Send(kEventKeyDown, 'W');
            Send(kEventChar, 'w');
            return true;
        },
        On(GameWatchEventHandler),
        []
        {
            Send(kEventKeyUp, 'W');
            return true;
        },
        [&] { return ++frames > 30; },
        [&]
        {
            stillWatching = gEngineData->handler == GameWatchEventHandler;
            return true;
        },
        On(LevelWonMenu::MenuEventHandler),
        [&]
        {
            wonScreen = true;
            Type(WXK_RETURN);
            return true;
        },
        On(LevelMenu::MenuEventHandler),
        []
        {
            Type('W');
            return true;
        },
        On(GameWatchEventHandler),
        []
        {
            Type(WXK_ESCAPE);
            return true;
        },
        On(LevelMenu::MenuEventHandler),
        [&]
        {
            back = true;
            Type(WXK_ESCAPE);
            return true;
        } });
    int32_t best[40] = { 12 };
    config.high_scores = best;
    config.max_level = 1;
    EXPECT_FALSE(GameRunLevelMenu(config));
    EXPECT_TRUE(ScriptDone());
    ClearScript();
    EXPECT_TRUE(stillWatching);
    EXPECT_TRUE(wonScreen);
    EXPECT_TRUE(back);
    EXPECT_FALSE(GameWatchBestRun(config, 1)) << "no run kept for another level";
}
