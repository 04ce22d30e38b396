// Recordings of play in the real game: a level left by a quit is on disk up to its last step, is
// offered on the next start, and Continue brings it back exactly as it was, paused; Discard removes
// it; a won level's run is kept as its best and can be watched from the level screen.
#include "DailyLevel.h"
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
#include "support/Screenshots.h"
#include "util/Random.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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

// A won run, recorded headless: the first level, a turning bot that drops every 20 frames. The
// config names the recording (a campaign level or a daily); the level is always the first.
std::vector<uint8_t> WinFirstLevel(GameConfig config)
{
    config.stage = 0;
    config.level = 0;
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
    EXPECT_EQ(kLevelWon, end);
    recorder.End(*state, kRecordingWon);
    GameLogicFreeState(*state);
    return recorder.Bytes();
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

// Plays the daily level of `day` on Easy for a moment and quits as a logout does.
void PlayDailyAndQuit(int32_t day)
{
    GameRecordings_DiscardInterrupted();
    int frames = 0;
    SetScript({ On(GameEventHandler), [&] { return ++frames > 90; },
        []
        {
            Kestrel_PropogateQuit();
            return false;
        } });
    GameConfig player {};
    GameConfig config = DailyLevelConfig(day, player);
    EXPECT_EQ(GamePlayLevel(config), kLevelQuit);
    ClearScript();
    ResetQuit();
}

TEST(LevelResume, TodaysDailyContinuesAsTheDailyAndCountsThere)
{
    config_set_player_difficulty(0);
    config_set_has_run_tutorial(1);
    config_set_max_level_easy(5);
    config_set_current_stage_easy(1);
    const int32_t today = DailyToday();
    PlayDailyAndQuit(today);
    LevelRecording recording;
    ASSERT_TRUE(GameRecordings_Load(GameRecordings_InterruptedPath(), recording));
    EXPECT_TRUE(recording.daily);
    EXPECT_EQ(today, recording.daily_day);
    const unsigned index = recording.stage * 10 + recording.level;

    // Continued, it opens paused; played on, every star comes free and it is won; the stage screen
    // comes back with the daily card in front.
    bool dailyInFront = false;
    SetScript({ On(GameEventHandler),
        []
        {
            EndNextMenu(wxID_OK);
            return true;
        },
        []
        {
            if (gEngineData->handler != GameEventHandler || Current<GameState>()->state != kLevelPlaying)
                return false;
            GameState& state = *Current<GameState>();
            for (unsigned i = state.ball_count; i-- > 0;)
                if (state.balls[i]->has_star)
                    DestroyBall(state, state.balls[i]);
            return true;
        },
        On(StageMenu::MenuEventHandler),
        [&]
        {
            dailyInFront = Current<StageMenuState>()->current == kStageMenuDailyEntry;
            Type(WXK_ESCAPE);
            return true;
        } });
    EndNextMenu(kContinueId);
    GameOfferInterruptedLevel(GameRunGame);
    EXPECT_TRUE(ScriptDone());
    ClearScript();
    EXPECT_TRUE(dailyInFront);

    const PlayRecord& record = *config_get_play_record(0);
    EXPECT_GT(DailyBestTime(record, today), 0u);
    EXPECT_EQ(1u, DailyCurrentStreak(record, today));
    EXPECT_EQ(1, record.levels_won);
    EXPECT_TRUE(GameRecordings_HasDailyBestRun(0, today));
    EXPECT_FALSE(Exists(GameRecordings_InterruptedPath()));
    // Nothing of the campaign moved: not the level of the same stage and number, not the stage.
    EXPECT_EQ(0, config_array_get_high_scores_easy()[index]);
    EXPECT_EQ(5, config_get_max_level_easy());
    EXPECT_EQ(1, config_get_current_stage_easy());
}

TEST(LevelResume, ADailyLeftOnADayGoneByIsDroppedUnoffered)
{
    config_set_player_difficulty(0);
    PlayDailyAndQuit(DailyToday() - 1);
    ASSERT_TRUE(Exists(GameRecordings_InterruptedPath()));
    bool played = false;
    SetScript({ On(GameEventHandler),
        [&]
        {
            played = true;
            Kestrel_PropogateQuit();
            return true;
        } });
    // Were it offered, it would be continued.
    EndNextMenu(kContinueId);
    GameOfferInterruptedLevel(GameRunGame);
    ClearScript();
    ResetQuit();
    EXPECT_FALSE(played);
    EXPECT_FALSE(Exists(GameRecordings_InterruptedPath()));
}

TEST(LevelResume, AWonRunIsKeptAsTheBestAndWatchedToTheWonScreen)
{
    GameConfig config {};
    GameRecordings_SetWonRun(WinFirstLevel(config));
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

TEST(LevelResume, TodaysDailyBestRunIsWatchedFromTheDailyCard)
{
    config_set_player_difficulty(0);
    const int32_t today = DailyToday();
    GameConfig player {};
    const std::vector<uint8_t> won = WinFirstLevel(DailyLevelConfig(today, player));
    // The best run of a day that has left the ring of results goes when a later one is kept; one
    // still in it stays.
    GameRecordings_SetWonRun(won);
    GameRecordings_KeepDailyBestRun(0, today - 366);
    GameRecordings_SetWonRun(won);
    GameRecordings_KeepDailyBestRun(0, today - 365);
    GameRecordings_SetWonRun(won);
    GameRecordings_KeepDailyBestRun(0, today);
    EXPECT_FALSE(GameRecordings_HasDailyBestRun(0, today - 366));
    EXPECT_TRUE(GameRecordings_HasDailyBestRun(0, today - 365));
    ASSERT_TRUE(GameRecordings_HasDailyBestRun(0, today));

    // Without a best time of today the button stays away, whatever file is there.
    std::unique_ptr<PlayRecord> record(new PlayRecord(*config_get_play_record(0)));
    *record = PlayRecord {};
    config_set_play_record(0, *record);
    bool shownWithoutTime = true;
    int waited = 0;
    SetScript({ On(StageMenu::MenuEventHandler), [&] { return ++waited > 10; },
        [&]
        {
            shownWithoutTime = Current<StageMenuState>()->watch_button.enabled;
            Type(WXK_ESCAPE);
            return true;
        } });
    GameConfig session {};
    session.has_run_tutorial = true;
    session.play_daily = true;
    EXPECT_FALSE(GameRunStageMenu(session));
    ClearScript();
    EXPECT_FALSE(shownWithoutTime);

    // With today's time: W watches the run (its release while watching does not end it) to its last
    // step, and the stage screen is back with the daily card in front.
    DailyRecordWin(*record, today, 40);
    config_set_play_record(0, *record);
    int frames = 0;
    bool stillWatching = false, back = false;
    waited = 0;
    SetScript({ On(StageMenu::MenuEventHandler),
        [&] { return Current<StageMenuState>()->watch_button.enabled || ++waited > 100; },
        [&] { return ++waited > 110; },
        []
        {
            EXPECT_TRUE(SaveScreen("play-daily-best-run"));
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
        On(StageMenu::MenuEventHandler),
        [&]
        {
            back = Current<StageMenuState>()->current == kStageMenuDailyEntry;
            Type(WXK_ESCAPE);
            return true;
        } });
    session.play_daily = true;
    EXPECT_FALSE(GameRunStageMenu(session));
    EXPECT_TRUE(ScriptDone());
    ClearScript();
    EXPECT_TRUE(stillWatching);
    EXPECT_TRUE(back);
    EXPECT_FALSE(GameWatchDailyBestRun(session, today - 1)) << "no run kept for another day";
}
