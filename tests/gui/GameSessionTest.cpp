// The session's progression rules, with scripted screens in place of the selection screens and the
// level, and once end to end through the real screens with scripted input.
#include "DailyLevel.h"
#include "Game.h"
#include "GameLevelMenu.h"
#include "GameLogic.h"
#include "GameStageMenu.h"
#include "KestrelConfiguration.h"
#include "KestrelEngine.h"
#include "KestrelMacSound.h"
#include "string/format.h"
#include "support/PlayHarness.h"

#include <gtest/gtest.h>

#include <wx/defs.h>
#include <wx/fileconf.h>

#include <climits>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Log of the screens a session opened, in order. Tests compare the whole list, so an extra, absent
// or reordered screen fails them.
std::vector<std::string> sCalls;
// Each stage screen takes one answer from the front. With none left the screen returns false,
// which ends the session, so a test lists just the choices it needs.
std::deque<std::function<bool(GameConfig&)>> sStageAnswers;
// As above for the level screen, where false leads back to the stage screen instead of ending the
// session.
std::deque<std::function<bool(GameConfig&)>> sLevelAnswers;
// (state code, seconds) of each level played; an exhausted list abandons the level.
std::deque<std::pair<uint32_t, uint32_t>> sPlays;
// Runs each time the stage screen opens, even when no answer is left, so it can sample state while
// the session is still alive.
std::function<void()> sDuringStageMenu;
// The seeds of the levels played, 0 for a campaign level.
std::vector<int32_t> sSeeds;

// Both numbers count from 0: the fourth level of the second stage reads "1,3".
std::string Where(const GameConfig& config)
{
    return std::to_string(config.stage) + "," + std::to_string(config.level);
}

bool FakeStageMenu(GameConfig& config)
{
    // Logged before the answer runs, so the entry shows the stage the session offered and not the
    // one then chosen.
    sCalls.push_back("stage " + std::to_string(config.stage));
    if (sDuringStageMenu)
        sDuringStageMenu();
    if (sStageAnswers.empty())
        return false;
    // Copied out first, because pop_front destroys the element in the queue.
    auto answer = sStageAnswers.front();
    sStageAnswers.pop_front();
    return answer(config);
}

bool FakeLevelMenu(GameConfig& config)
{
    sCalls.push_back("level " + Where(config));
    if (sLevelAnswers.empty())
        return false;
    auto answer = sLevelAnswers.front();
    sLevelAnswers.pop_front();
    return answer(config);
}

uint32_t FakePlayLevel(GameConfig& config)
{
    sCalls.push_back("play " + Where(config));
    // Recorded before the script is consulted, so a level abandoned for want of a scripted play
    // still leaves its seed.
    sSeeds.push_back(config.level_seed);
    if (sPlays.empty())
        return 5;
    auto play = sPlays.front();
    sPlays.pop_front();
    // Set whatever the result code is, so a lost or abandoned level carries a time too and a test
    // can tell that it was not stored as a best.
    config.level_time = play.second;
    // Counts that tell the results apart in the statistics.
    config.level_dropped = play.second / 5;
    config.level_bursts = play.second / 10;
    config.level_stars = play.first == kLevelWon ? 3 : 1;
    return play.first;
}

void FakeTutorial()
{
    sCalls.push_back("tutorial");
}

void FakeLevelWon(GameConfig& config)
{
    sCalls.push_back("level won " + Where(config));
}

// The session has already moved past the last level when this runs: after level 1,9 the level
// screen logs "level won 1,9" and this one "stage won 1,10".
void FakeStageWon(GameConfig& config)
{
    sCalls.push_back("stage won " + Where(config));
}

// Answers of the scripted selection screens.
std::function<bool(GameConfig&)> ChooseStage(unsigned stage)
{
    return [stage](GameConfig& config)
    {
        config.stage = stage;
        // The same config goes from screen to screen, so a tutorial choice made earlier has to be
        // cleared here.
        config.play_tutorial = false;
        return true;
    };
}

std::function<bool(GameConfig&)> ChooseDaily()
{
    return [](GameConfig& config)
    {
        config.play_daily = true;
        config.play_tutorial = false;
        return true;
    };
}

std::function<bool(GameConfig&)> ChooseTutorial()
{
    return [](GameConfig& config)
    {
        config.stage = 0;
        config.play_tutorial = true;
        return true;
    };
}

std::function<bool(GameConfig&)> ChooseLevel(unsigned level)
{
    return [level](GameConfig& config)
    {
        config.level = level;
        return true;
    };
}

// Accepts the level as the session set it, so the following "play" entry shows what the session
// itself offered.
std::function<bool(GameConfig&)> PlayShownLevel()
{
    return [](GameConfig&) { return true; };
}

// Swaps the session's global table of screens for the scripted ones and puts the real ones back
// afterwards, so that GameRunGame runs its own logic without drawing or waiting for input.
class GameSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before Reset, which overwrites the table.
        mSaved = gGameSessionScreens;
        Reset();
    }

    // Scripted screens, no answers, a fresh Easy campaign.
    void Reset()
    {
        // The order has to match the fields of GameSessionScreens. The two menus share a
        // signature, as do the two won screens, so a swap would still compile.
        gGameSessionScreens
            = { FakeStageMenu, FakeTutorial, FakeLevelMenu, FakePlayLevel, FakeLevelWon, FakeStageWon };
        sCalls.clear();
        sStageAnswers.clear();
        sLevelAnswers.clear();
        sPlays.clear();
        sDuringStageMenu = nullptr;
        sSeeds.clear();
        // Tests compare absolute counts, such as three levels won, so the records of all three
        // difficulties start empty.
        std::unique_ptr<PlayRecord> empty(new PlayRecord());
        for (int difficulty = 0; difficulty < 3; ++difficulty)
            config_set_play_record(difficulty, *empty);

        // Difficulty 0 is the one whose progress lives in the Easy settings. The Medium progress
        // is not reset here, so a test that uses it must compare with the values it found.
        config_set_player_difficulty(0);
        config_set_music_control(0);
        config_set_has_run_tutorial(1);
        config_set_current_stage_easy(0);
        config_set_max_level_easy(0);
        // Four stages of ten levels share one list of 40 best times, at index stage * 10 + level.
        for (unsigned stage = 0; stage < 4; ++stage)
            config_set_current_level_easy(stage, 0);
        for (unsigned i = 0; i < 40; ++i)
            config_set_high_scores_easy(i, 0);
    }

    void TearDown() override
    {
        gGameSessionScreens = mSaved;
        // The quit flag is global. Left set by one test, it would end the next test's session
        // early.
        PlayHarness::ResetQuit();
    }

    GameSessionScreens mSaved;
};

// A stored 0 means no time yet, so 900 seconds is kept over 0, while 75 does not replace 60.
TEST_F(GameSessionTest, BestTimeIsStoredOnlyWhenBetterOrWhenThereIsNone)
{
    struct Case
    {
        int old_best;
        uint32_t time;
        int stored;
    } cases[] = { { 80, 75, 75 }, { 75, 75, 75 }, { 60, 75, 60 }, { 0, 900, 900 } };
    for (const Case& c : cases)
    {
        // The session uses up the scripted answers and changes the stored progress, so each case
        // starts afresh.
        Reset();
        // Index 13 is stage 1, level 3 (1 * 10 + 3), the level chosen below.
        config_set_high_scores_easy(13, c.old_best);
        config_set_max_level_easy(20);
        sStageAnswers = { ChooseStage(1) };
        sLevelAnswers = { ChooseLevel(3) };
        sPlays = { { 7, c.time } };
        GameRunGame();
        EXPECT_EQ(config_array_get_high_scores_easy()[13], c.stored) << "old best " << c.old_best;
        EXPECT_EQ(config_get_max_level_easy(), 20) << "a win below the furthest level unlocks nothing";
    }
}

// Stage 1, level 9 is index 19. The win raises the furthest level to 20, the first of stage 2, and
// the session goes straight to the stage screen without another level screen.
TEST_F(GameSessionTest, WinningTheLastLevelOfAStageShowsBothScreensAndOffersTheNextStage)
{
    config_set_high_scores_easy(19, 80);
    config_set_max_level_easy(19);
    sStageAnswers = { ChooseStage(1) };
    sLevelAnswers = { ChooseLevel(9) };
    sPlays = { { 7, 75 } };
    GameRunGame();

    const std::vector<std::string> expected
        = { "stage 0", "level 1,0", "play 1,9", "level won 1,9", "stage won 1,10", "stage 2" };
    EXPECT_EQ(sCalls, expected);
    EXPECT_EQ(config_array_get_high_scores_easy()[19], 75);
    EXPECT_EQ(config_get_max_level_easy(), 20);
    EXPECT_EQ(config_get_current_stage_easy(), 2);
    // The level stored is the one chosen, 9, and not the 10 that the stage won screen sees.
    EXPECT_EQ(config_get_current_level_easy(1), 9);
}

TEST_F(GameSessionTest, AWonLevelUnlocksTheNextAndTheLevelScreenOffersIt)
{
    sStageAnswers = { ChooseStage(0) };
    // There is one answer only, so the second level screen, which offers 0,1, is left at once and
    // the session winds down through the stage screen.
    sLevelAnswers = { PlayShownLevel() };
    sPlays = { { 7, 42 } };
    GameRunGame();

    const std::vector<std::string> expected
        = { "stage 0", "level 0,0", "play 0,0", "level won 0,0", "level 0,1", "stage 0" };
    EXPECT_EQ(sCalls, expected);
    EXPECT_EQ(config_get_max_level_easy(), 1);
    EXPECT_EQ(config_array_get_high_scores_easy()[0], 42);
    // Leaving the level screen stores the level it was left on.
    EXPECT_EQ(config_get_current_level_easy(0), 1);
}

TEST_F(GameSessionTest, AnAbandonedOrLostLevelIsOfferedAgainAndStoresNoTime)
{
    // Code 5 is an abandoned level and 6 a lost one. The session must treat both alike here.
    for (uint32_t code : { 5u, 6u })
    {
        Reset();
        config_set_max_level_easy(4);
        sStageAnswers = { ChooseStage(0) };
        // The second answer keeps the level it is shown, so the second "play 0,4" proves that the
        // session offered the same level again.
        sLevelAnswers = { ChooseLevel(4), PlayShownLevel() };
        sPlays = { { code, 30 }, { code, 31 } };
        GameRunGame();

        const std::vector<std::string> expected
            = { "stage 0", "level 0,0", "play 0,4", "level 0,4", "play 0,4", "level 0,4", "stage 0" };
        EXPECT_EQ(sCalls, expected) << "state " << code;
        EXPECT_EQ(config_array_get_high_scores_easy()[4], 0);
        EXPECT_EQ(config_get_max_level_easy(), 4);
        EXPECT_EQ(config_get_current_level_easy(0), 4);
    }
}

TEST_F(GameSessionTest, AQuitRequestDuringPlayUnwindsWithoutAnotherScreen)
{
    // The pause menu ended by the quit command sets the flag and abandons the level.
    gGameSessionScreens.play_level = [](GameConfig& config) -> uint32_t
    {
        // Called for its log entry. Its result is dropped, since the 5 below is what the session
        // gets.
        FakePlayLevel(config);
        Kestrel_PropogateQuit();
        return 5;
    };
    config_set_max_level_easy(30);
    // The second answer of each list must stay unused. A session that ignored the quit flag would
    // take them and add entries to the log.
    sStageAnswers = { ChooseStage(2), ChooseStage(0) };
    sLevelAnswers = { ChooseLevel(6), PlayShownLevel() };
    GameRunGame();

    const std::vector<std::string> expected = { "stage 0", "level 2,0", "play 2,6" };
    EXPECT_EQ(sCalls, expected);
    // The choices made before the quit are still stored, so the next run starts where this one
    // ended.
    EXPECT_EQ(config_get_current_stage_easy(), 2);
    EXPECT_EQ(config_get_current_level_easy(2), 6);
}

TEST_F(GameSessionTest, AQuitRequestAfterAWinStillRecordsItButSkipsTheWonScreens)
{
    gGameSessionScreens.play_level = [](GameConfig& config) -> uint32_t
    {
        FakePlayLevel(config);
        // No play is scripted, so FakePlayLevel leaves the time alone and it has to be set here.
        config.level_time = 50;
        Kestrel_PropogateQuit();
        return 7;
    };
    config_set_max_level_easy(39);
    sStageAnswers = { ChooseStage(3), ChooseStage(0) };
    sLevelAnswers = { ChooseLevel(9), PlayShownLevel() };
    GameRunGame();

    const std::vector<std::string> expected = { "stage 0", "level 3,0", "play 3,9" };
    EXPECT_EQ(sCalls, expected);
    EXPECT_EQ(config_array_get_high_scores_easy()[39], 50);
    // The furthest level may stand one past the last index, 39, which marks the whole campaign as
    // won.
    EXPECT_EQ(config_get_max_level_easy(), 40);
    // The last stage is done: 4 is stored and clamped back at the next session.
    EXPECT_EQ(config_get_current_stage_easy(), 4);
}

// What the next run would read: the settings file on disk, not the store's memory.
long OnDisk(const char* key)
{
    const std::string path = std::string(std::getenv("XDG_CONFIG_HOME")) + "/net.amberlantern.OrbVault.conf";
    // A new object for each call reads the file afresh, so the result shows what had been written
    // by that moment.
    wxFileConfig disk("", "", wxString::FromUTF8(path.c_str()), "", wxCONFIG_USE_LOCAL_FILE);
    // Keeps this reader from writing the file back when it is destroyed, which could disturb the
    // settings under test.
    disk.DisableAutoSave();
    // Marks a key that is absent, which a default of 0 would not tell from a stored 0.
    long value = LONG_MIN;
    disk.Read(key, &value, LONG_MIN);
    return value;
}

// The keys on disk count from 1 while the values count from 0: stage 1, level 3 is HighScore14 and
// its stage's choice is SelectedLevel2, yet the level stored there is 3.
TEST_F(GameSessionTest, EveryResultIsOnDiskBeforeTheNextScreen)
{
    config_set_max_level_easy(13);
    // Puts the reset settings on disk first, so that the values read later come from this session
    // and not from an earlier test.
    config_flush();
    std::vector<std::string> seen;
    gGameSessionScreens.level_won = [](GameConfig& config)
    {
        // Still called, so that the won screen keeps its entry in the log.
        FakeLevelWon(config);
        // A crash on the won screen must not lose the win.
        EXPECT_EQ(75, OnDisk("/Game/Easy/HighScore14"));
        EXPECT_EQ(14, OnDisk("/Game/Easy/MaximumLevel"));
    };
    sStageAnswers = { ChooseStage(1) };
    sLevelAnswers = { ChooseLevel(3),
        [](GameConfig& config)
        {
            // Back on the level screen after the win, the next level is stored as the one chosen.
            EXPECT_EQ(3, OnDisk("/Game/Easy/SelectedLevel2"));
            return ChooseLevel(4)(config);
        },
        [](GameConfig&)
        {
            EXPECT_EQ(4, OnDisk("/Game/Easy/SelectedLevel2")) << "leaving a level saves where it was";
            return false;
        } };
    // The stage screen opens twice, at the start and after the level screen is left, which gives
    // the two values compared below.
    sDuringStageMenu = [&seen]() { seen.push_back(std::to_string(OnDisk("/Game/Easy/SelectedLevel2"))); };
    sPlays = { { 7, 75 }, { 5, 10 } };
    GameRunGame();
    const std::vector<std::string> expected = { "stage 0", "level 1,0", "play 1,3", "level won 1,3",
        "level 1,4", "play 1,4", "level 1,4", "stage 1" };
    // The checks inside the scripted screens count only if those screens ran, and this comparison
    // proves that they did.
    EXPECT_EQ(expected, sCalls);
    // The stage screen after leaving the level screen finds the level on disk; the session's end too.
    EXPECT_EQ((std::vector<std::string> { "0", "4" }), seen);
    EXPECT_EQ(1, OnDisk("/Game/Easy/SelectedStage"));
}

TEST_F(GameSessionTest, EveryResultCountsInTheStatisticsOnDisk)
{
    config_set_max_level_easy(2);
    sStageAnswers = { ChooseStage(0) };
    sLevelAnswers = { ChooseLevel(0),
        [](GameConfig& config)
        {
            // A kill now keeps the first result.
            EXPECT_EQ(1, OnDisk("/Stats/Easy/LevelsWon"));
            EXPECT_EQ(40, OnDisk("/Stats/Easy/SecondsPlayed"));
            return PlayShownLevel()(config);
        },
        PlayShownLevel(), PlayShownLevel(), PlayShownLevel() };
    // The sums below follow from these: 40 + 100 + 60 + 30 + 20 is 250 seconds, a fifth of that is
    // 50 bubbles and a tenth 25 groups. Three wins at 3 stars and two other results at 1 give 11.
    sPlays = { { kLevelWon, 40 }, { kLevelLost, 100 }, { kLevelWon, 60 }, { kLevelWon, 30 },
        { kLevelQuit, 20 } };
    GameRunGame();

    EXPECT_EQ(3, OnDisk("/Stats/Easy/LevelsWon"));
    EXPECT_EQ(1, OnDisk("/Stats/Easy/LevelsLost"));
    EXPECT_EQ(1, OnDisk("/Stats/Easy/LevelsAbandoned"));
    EXPECT_EQ(250, OnDisk("/Stats/Easy/SecondsPlayed"));
    EXPECT_EQ(50, OnDisk("/Stats/Easy/BubblesDropped"));
    EXPECT_EQ(25, OnDisk("/Stats/Easy/GroupsBurst"));
    EXPECT_EQ(11, OnDisk("/Stats/Easy/StarsFreed"));
    EXPECT_EQ(30, OnDisk("/Stats/Easy/FastestLevel"));
    // The loss splits the wins into runs of one and two, so the longest is 2. The abandoned last
    // level then sets the current run back to 0.
    EXPECT_EQ(2, OnDisk("/Stats/Easy/LongestWinRun"));
    EXPECT_EQ(0, OnDisk("/Stats/Easy/WinRun"));
    // Accepts both a stored 0 and an absent key, which OnDisk reports as LONG_MIN.
    EXPECT_LE(OnDisk("/Stats/Medium/LevelsWon"), 0) << "only the difficulty played counts";
    for (int32_t seed : sSeeds)
        EXPECT_EQ(seed, 0) << "campaign levels are new each time";
}

// Plays the daily level twice, a win in 95 seconds and then a loss after 50, and requires that the
// daily record and the statistics change while the campaign's progress does not.
TEST_F(GameSessionTest, TheDailyLevelIsTodaysAndItsWinIsOnDiskAtOnce)
{
    config_set_player_difficulty(1);
    config_set_current_stage_medium(2);
    const int32_t today = DailyToday();
    GameConfig player {};
    player.difficulty = 1;
    const GameConfig daily = DailyLevelConfig(today, player);
    std::vector<bool> chosen;
    config_flush();
    // The daily level is in stage 3, so its campaign time would be at index 30 + level, which is
    // key 31 + level on disk.
    const long best_before = OnDisk(Format("/Game/Medium/HighScore%1", 31 + daily.level).c_str());
    const long max_before = OnDisk("/Game/Medium/MaximumLevel");
    sStageAnswers = { ChooseDaily(),
        [&](GameConfig& config)
        {
            // The flag is still set when the stage screen comes back, so the screen can tell that
            // the daily level was just played.
            chosen.push_back(config.play_daily);
            EXPECT_EQ(config.stage, 2u) << "the daily level leaves the chosen stage alone";
            EXPECT_EQ(int32_t(OnDisk("/Daily/Medium/LastWon")), today);
            EXPECT_EQ(1, OnDisk("/Daily/Medium/Streak"));
            // The times are kept in kDailyDaysKept slots reused in turn, with keys from 1, hence
            // the remainder plus one.
            EXPECT_EQ(95, OnDisk(Format("/Daily/Medium/Time%1", today % kDailyDaysKept + 1).c_str()));
            EXPECT_EQ(1, OnDisk("/Stats/Medium/LevelsWon"));
            return ChooseDaily()(config);
        },
        [&](GameConfig&) { return false; } };
    sPlays = { { kLevelWon, 95 }, { kLevelLost, 50 } };
    GameRunGame();

    const std::vector<std::string> expected = { "stage 2", Format("play 3,%1", daily.level), "stage 2",
        Format("play 3,%1", daily.level), "stage 2" };
    EXPECT_EQ(expected, sCalls) << "no level screen and no won screen";
    // Playing again on the same day must give the same level, so both seeds are equal.
    EXPECT_EQ(sSeeds, (std::vector<int32_t> { daily.level_seed, daily.level_seed }));
    EXPECT_EQ(chosen, (std::vector<bool> { true }));
    // The loss is the shorter of the two, 50 seconds against 95, so taking the smaller time
    // without looking at the result would fail here.
    EXPECT_EQ(95u, DailyBestTime(*config_get_play_record(1), today)) << "a loss keeps the day's best";
    EXPECT_EQ(1, OnDisk("/Stats/Medium/LevelsLost"));
    EXPECT_EQ(best_before, OnDisk(Format("/Game/Medium/HighScore%1", 31 + daily.level).c_str()))
        << "no campaign time";
    EXPECT_EQ(max_before, OnDisk("/Game/Medium/MaximumLevel"));
}

TEST_F(GameSessionTest, StoredStageAndLevelBeyondTheCampaignAreClamped)
{
    config_set_current_stage_easy(4);
    config_set_current_level_easy(3, 12);
    // Agrees only if the stage arrives as 3, and changes nothing, so the level screen that follows
    // shows the session's own clamped values.
    sStageAnswers = { [](GameConfig& config) { return config.stage == 3; } };
    GameRunGame();

    const std::vector<std::string> expected = { "stage 3", "level 3,9", "stage 3" };
    EXPECT_EQ(sCalls, expected);
    // The clamped values are also written back, so 12 and 4 are gone from the settings after this
    // session.
    EXPECT_EQ(config_get_current_level_easy(3), 9);
    EXPECT_EQ(config_get_current_stage_easy(), 3);
}

TEST_F(GameSessionTest, TheTutorialRunsAndTheStageScreenComesBack)
{
    config_set_has_run_tutorial(0);
    std::vector<bool> seen;
    sStageAnswers = { [&](GameConfig& config)
        {
            seen.push_back(config.has_run_tutorial);
            return ChooseTutorial()(config);
        },
        [&](GameConfig& config)
        {
            seen.push_back(config.has_run_tutorial);
            return false;
        } };
    GameRunGame();

    const std::vector<std::string> expected = { "stage 0", "tutorial", "stage 0" };
    EXPECT_EQ(sCalls, expected);
    // The first screen sees the tutorial as not yet run and the second sees it as run, so the
    // config in use is updated along with the stored setting.
    EXPECT_EQ(seen, (std::vector<bool> { false, true }));
    EXPECT_EQ(config_get_has_run_tutorial(), 1);
}

// With difficulty 7 there is no list of best times and the stage starts at 0, not at the Easy
// setting of 2. A win still offers the next level within the session, but the Easy progress stays
// as it was.
TEST_F(GameSessionTest, AnUnknownDifficultyPlaysButStoresNoProgress)
{
    config_set_player_difficulty(7);
    config_set_current_stage_easy(2);
    sStageAnswers = { [](GameConfig& config)
        {
            EXPECT_EQ(config.stage, 0u);
            EXPECT_EQ(config.high_scores, nullptr);
            return ChooseStage(0)(config);
        } };
    sLevelAnswers = { ChooseLevel(0) };
    sPlays = { { 7, 10 } };
    GameRunGame();

    const std::vector<std::string> expected
        = { "stage 0", "level 0,0", "play 0,0", "level won 0,0", "level 0,1", "stage 0" };
    EXPECT_EQ(sCalls, expected);
    EXPECT_EQ(config_get_current_stage_easy(), 2);
    EXPECT_EQ(config_get_max_level_easy(), 0);
    EXPECT_EQ(config_array_get_high_scores_easy()[0], 0);
}

TEST_F(GameSessionTest, TheMusicSettingChoosesHowTheMusicPlaysAndTheSessionReleasesIt)
{
    ASSERT_NE(gMusicEngineInternal, nullptr);
    struct Case
    {
        int setting;
        bool chosen;
        uint32_t flags;
    } cases[] = { { 0, false, 0 }, { 1, true, 0 }, { 2, true, 16 } };
    for (const Case& c : cases)
    {
        Reset();
        config_set_music_control(c.setting);
        bool chosen = false;
        // A value that no case expects, so a callback that did not run cannot pass for a match.
        uint32_t flags = 99;
        bool active = false;
        // Sampled while the stage screen is open, because the session has released its music by
        // the time GameRunGame returns.
        sDuringStageMenu = [&]
        {
            chosen = gMusicEngineInternal->mMusic != nullptr;
            flags = gMusicEngineInternal->mFlags;
            active = gMusicEngineInternal->mIsActive;
        };
        GameRunGame();
        EXPECT_EQ(chosen, c.chosen) << "music setting " << c.setting;
        // Without music the flags carry no meaning for the test, so the first case leaves them
        // out.
        if (c.chosen)
        {
            EXPECT_EQ(flags, c.flags) << "music setting " << c.setting;
        }
        EXPECT_TRUE(active) << "sound output runs during the session";
        EXPECT_EQ(gMusicEngineInternal->mMusic, nullptr) << "the session frees its music";
        EXPECT_FALSE(gMusicEngineInternal->mIsActive);
    }
}

TEST(GameEventHandlerTest, TurnsDropsAndPausesOnTheReleaseOfEscape)
{
    using namespace PlayHarness;
    std::unique_ptr<GameState> holder(new GameState());
    GameState& state = *holder;
    config_set_control_left(WXK_LEFT);
    config_set_control_right(WXK_RIGHT);
    config_set_control_fire(' ');

    int key = WXK_LEFT;
    // The type behind the data pointer depends on the event: an int for keys and characters, a
    // CScreenPoint for a mouse press, a CVector for motion and null for quit and activate.
    GameEventHandler(&state, kEventKeyDown, &key);
    EXPECT_TRUE(state.left_held);
    key = WXK_RIGHT;
    GameEventHandler(&state, kEventKeyDown, &key);
    EXPECT_TRUE(state.right_held);
    GameEventHandler(&state, kEventKeyUp, &key);
    EXPECT_FALSE(state.right_held);
    // The two directions are held independently, so releasing one must not release the other.
    EXPECT_TRUE(state.left_held);

    key = WXK_LEFT;
    GameEventHandler(&state, kEventChar, &key);
    EXPECT_FALSE(state.fire_requested) << "only the drop key's character drops";
    key = ' ';
    GameEventHandler(&state, kEventChar, &key);
    EXPECT_TRUE(state.fire_requested);
    // Cleared by hand, since otherwise the next check would pass on the request left over from
    // this one.
    state.fire_requested = false;
    // A letter chosen in the settings is stored as its key code, the upper-case letter.
    config_set_control_fire('A');
    key = 'a';
    GameEventHandler(&state, kEventChar, &key);
    EXPECT_TRUE(state.fire_requested) << "an unshifted letter drops";
    state.fire_requested = false;
    key = 'A';
    GameEventHandler(&state, kEventChar, &key);
    EXPECT_TRUE(state.fire_requested) << "a shifted letter drops too";
    state.fire_requested = false;
    config_set_control_fire(' ');
    CScreenPoint point(3, 4);
    GameEventHandler(&state, kEventMouseDown, &point);
    EXPECT_TRUE(state.fire_requested);

    CVector motion(3.5, 9);
    GameEventHandler(&state, kEventMouseDelta, &motion);
    GameEventHandler(&state, kEventMouseDelta, &motion);
    // Motion adds up between events, 3.5 + 3.5, and the vertical 9 has no part in it.
    EXPECT_EQ(state.mouse_motion, 7.0);

    // Keys are read from the settings at every event, so a change applies at once.
    config_set_control_left('A');
    key = 'A';
    GameEventHandler(&state, kEventKeyUp, &key);
    // Left has been held since the first key press above, so this release under the new key is
    // what clears it.
    EXPECT_FALSE(state.left_held);
    config_set_control_left(WXK_LEFT);

    // Escape's press does nothing; its release opens the pause menu, here answered with Abort.
    const int sound_starts = gSoundEngineActiveCount;
    // The menu's answer is arranged before the event that opens it, because the handler returns
    // only after the menu has closed.
    EndNextMenu(wxID_CANCEL);
    key = WXK_ESCAPE;
    GameEventHandler(&state, kEventKeyDown, &key);
    EXPECT_EQ(state.state, 0u);
    GameEventHandler(&state, kEventKeyUp, &key);
    EXPECT_EQ(state.state, 5u);
    EXPECT_EQ(gSoundEngineActiveCount, sound_starts);

    // The quit command pauses too; Continue leaves the level as it was.
    state.state = 0;
    EndNextMenu(wxID_OK);
    GameEventHandler(&state, kEventQuit, nullptr);
    EXPECT_EQ(state.state, 0u);
    // Pausing on the quit command does not by itself set the global quit flag. After Continue the
    // session goes on.
    EXPECT_FALSE(Kestrel_WantsQuit());

    // Coming back to the game pauses the level, and nothing held or asked for before leaving carries over.
    for (const int answer : { wxID_OK, wxID_CANCEL })
    {
        state.state = 0;
        state.left_held = state.right_held = state.fire_requested = true;
        state.mouse_motion = 12;
        EndNextMenu(answer);
        GameEventHandler(&state, kEventActivate, nullptr);
        EXPECT_EQ(state.state, answer == wxID_OK ? 0u : 5u);
        EXPECT_FALSE(state.left_held || state.right_held || state.fire_requested);
        EXPECT_EQ(state.mouse_motion, 0.0);
        EXPECT_EQ(gSoundEngineActiveCount, sound_starts);
    }
}

// The real screens, driven by scripted input: a stage and a level chosen with Return, the level
// paused with Escape and abandoned, then both screens left with Escape.
TEST(GameSessionScreens, ALevelAbandonedFromThePauseMenuReturnsToTheLevelScreen)
{
    using namespace PlayHarness;
    // This test has no fixture, so it sets the stored progress that it relies on itself.
    config_set_player_difficulty(0);
    config_set_has_run_tutorial(1);
    config_set_current_stage_easy(0);
    config_set_current_level_easy(0, 0);
    config_set_max_level_easy(0);
    config_set_high_scores_easy(0, 0);

    // Makes a script step that waits until the given screen has installed its event handler, so
    // that input is not sent to the screen before it.
    auto on
        = [](KestrelEventHandler handler) { return [handler] { return gEngineData->handler == handler; }; };
    int frames = 0;
    uint32_t level_state_before_pause = 99;
    unsigned level_shown_again = 99;
    SetScript({ on(StageMenu::MenuEventHandler),
        []
        {
            Type(WXK_RETURN);
            return true;
        },
        on(LevelMenu::MenuEventHandler),
        []
        {
            Type(WXK_RETURN);
            return true;
        },
        on(GameEventHandler), [&] { return ++frames > 40; },
        [&]
        {
            // Read before Escape is sent, to show that the level was running normally until the
            // pause.
            level_state_before_pause = Current<GameState>()->state;
            Send(kEventKeyDown, WXK_ESCAPE);
            // Placed between press and release, since the release opens the pause menu and needs
            // the answer ready.
            EndNextMenu(wxID_CANCEL);
            Send(kEventKeyUp, WXK_ESCAPE);
            return true;
        },
        on(LevelMenu::MenuEventHandler),
        [&]
        {
            level_shown_again = Current<LevelMenuState>()->current;
            Type(WXK_ESCAPE);
            return true;
        },
        on(StageMenu::MenuEventHandler),
        []
        {
            Type(WXK_ESCAPE);
            return true;
        } });
    GameRunGame();

    // The script ends with Escape on the stage screen, so its completion proves that every screen
    // came up in this order.
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(level_state_before_pause, 0u);
    EXPECT_EQ(level_shown_again, 0u);
    EXPECT_EQ(config_array_get_high_scores_easy()[0], 0);
    EXPECT_EQ(config_get_max_level_easy(), 0);
    EXPECT_EQ(config_get_current_stage_easy(), 0);
    EXPECT_FALSE(Kestrel_WantsQuit());
}

// Quit from outside the game (a signal) abandons the level as the pause menu's Abort does, whether it
// comes during play or was already set when the level began.
TEST(GameSessionScreens, QuitFromOutsideAbandonsTheLevel)
{
    using namespace PlayHarness;
    int frames = 0;
    // Lets the level run for some frames before the quit, so that the first half covers a quit
    // during play.
    SetScript({ [] { return gEngineData->handler == GameEventHandler; }, [&] { return ++frames > 20; },
        []
        {
            Kestrel_PropogateQuit();
            return true;
        } });
    GameConfig config {};
    EXPECT_EQ(GamePlayLevel(config), kLevelQuit);
    EXPECT_TRUE(ScriptDone());
    ClearScript();
    // The level has to take its handler away when it ends, or later events would reach a state
    // that is gone.
    EXPECT_NE(gEngineData->handler, GameEventHandler);

    frames = 0;
    // The quit flag is still set from the first half. This step counts each frame that is run, so
    // a count of 0 shows that the level ended before its first one.
    AppendStep([&] { return ++frames > 1000; });
    EXPECT_EQ(GamePlayLevel(config), kLevelQuit);
    EXPECT_EQ(frames, 0) << "no frame of a level begun after quit";
    ClearScript();
    // There is no fixture here to clear the flag for the tests that follow.
    ResetQuit();
}
}
