/*
 * Checks the daily level and the play record against fixed expected values. A day number and a
 * difficulty go through DailyLevelConfig to a seed and a level, and the generated state is reduced
 * to a hash that is compared with a pinned one. Wins and finished levels are then fed into zeroed
 * play records, where streaks, best times and totals are read back after each sequence. Each game
 * state must be passed to GameLogicFreeState before its pointer deletes it. The last test runs the
 * real game logic to see that burst groups are counted.
 */
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "DailyLevel.h"
#include "GameLogic.h"
#include "GameStateHash.h"
#include "PlayStatistics.h"
#include "util/Random.h"

namespace
{
// The fingerprint of the day's level as generated, with the same generator play uses.
uint64_t DailyLayoutHash(int32_t day, int32_t difficulty)
{
    // Only the difficulty is set, so the hash can vary with nothing but the day and the
    // difficulty.
    GameConfig player {};
    player.difficulty = difficulty;
    const GameConfig config = DailyLevelConfig(day, player);
    CRandom random(config.level_seed);
    std::unique_ptr<GameState> state(new GameState());
    GameLogicInitState(*state, random, config);
    // Taken before a logic step runs, so it covers the level exactly as generated, and before the
    // state is freed.
    const uint64_t hash = GameStateHash(*state);
    GameLogicFreeState(*state);
    return hash;
}

// The record is cleared to zero bytes, so streaks, best times and totals all start from nothing.
std::unique_ptr<PlayRecord> EmptyRecord()
{
    std::unique_ptr<PlayRecord> record(new PlayRecord());
    std::memset(record.get(), 0, sizeof(PlayRecord));
    return record;
}

const int32_t kDay = 20806; // 2026-12-19
} // namespace

TEST(DailyLevel, UtcDayAndDateOfACalendarTime)
{
    struct Row
    {
        int64_t seconds;
        int32_t day;
        const char* date;
    };
    // Second -1 must fall on day -1: plain integer division would cut -1 / 86400 to 0. The pairs
    // 86399 and 86400, and 1797638399 and 1797638400, sit on either side of a midnight. 2000 has a
    // 29 February; 2100 goes from 28 February to 1 March.
    const Row rows[] = {
        { 0, 0, "1970-01-01" }, { 86399, 0, "1970-01-01" }, { 86400, 1, "1970-01-02" },
        { -1, -1, "1969-12-31" }, { 951782400, 11016, "2000-02-29" },
        { 1797638399, 20805, "2026-12-18" }, // the last second of a UTC day
        { 1797638400, 20806, "2026-12-19" }, { 4107542400, 47541, "2100-03-01" }, // 2100 is no leap year
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(DailyDayFromTime(row.seconds), row.day) << row.seconds;
        EXPECT_EQ(DailyDateText(row.day), row.date) << row.day;
    }
}

TEST(DailyLevel, SeedDependsOnTheDayAndTheDifficultyAlone)
{
    // Pinned: a change here gives every player a different level on the same date.
    EXPECT_EQ(DailySeed(kDay, 0), 679487806);
    EXPECT_EQ(DailySeed(kDay, 1), 743193454);
    EXPECT_EQ(DailySeed(kDay + 1, 0), 306912973);
    // Steps of 37 give 1092 days, some before 1970, at three difficulties. A seed must lie between
    // 1 and 2^31 - 2, repeat when asked for again, and differ from the next day's; uniqueness over
    // all days is not asked.
    for (int32_t day = -400; day < 40000; day += 37)
        for (int32_t difficulty = 0; difficulty < 3; ++difficulty)
        {
            const int32_t seed = DailySeed(day, difficulty);
            ASSERT_GE(seed, 1);
            ASSERT_LE(seed, 2147483646);
            ASSERT_EQ(seed, DailySeed(day, difficulty));
            ASSERT_NE(seed, DailySeed(day + 1, difficulty));
        }

    // Difficulty, speed and direction are the player's and must pass through, while stage, level
    // and seed are filled in for the day. The level has to land in 4 to 9.
    GameConfig player {};
    player.difficulty = 2;
    player.speed = 2;
    player.direction = 1;
    const GameConfig config = DailyLevelConfig(kDay, player);
    EXPECT_EQ(config.stage, kDailyStage);
    EXPECT_EQ(config.difficulty, 2);
    EXPECT_EQ(config.speed, 2);
    EXPECT_EQ(config.direction, 1);
    EXPECT_EQ(config.level_seed, DailySeed(kDay, 2));
    EXPECT_GE(config.level, 4u);
    EXPECT_LE(config.level, 9u);
    EXPECT_EQ(config.high_scores, nullptr);
}

TEST(DailyLevel, PinnedLayoutsOfSomeDates)
{
    struct Row
    {
        int32_t day;
        int32_t difficulty;
        uint64_t hash;
    };
    // One day at all three difficulties, the day after it, and the leap day 2000-02-29. A change
    // to the seed, the generator or the hash shows up here, and so would a different layout for
    // players on the same date.
    const Row rows[] = {
        { kDay, 0, 15700186348720500375ull },
        { kDay, 1, 17944817554098996774ull },
        { kDay, 2, 17978569276129335651ull },
        { kDay + 1, 1, 10576513070421877593ull },
        { 11016, 1, 3017797996612522125ull },
    };
    for (const Row& row : rows)
        EXPECT_EQ(DailyLayoutHash(row.day, row.difficulty), row.hash)
            << "day " << row.day << " difficulty " << row.difficulty;
}

TEST(DailyLevel, StreakRules)
{
    struct Win
    {
        int32_t day;
        uint32_t seconds;
    };
    struct Row
    {
        const char* name;
        std::vector<Win> wins;
        int32_t today;
        uint32_t streak_today, longest;
    };
    // A streak still stands when its last win was yesterday, and reads 0 once a whole day has been
    // missed. A win dated before the last one leaves the streak alone: after D-1, D and D-5 it is
    // 2 with D still the last day, so D+1 makes it 3.
    const Row rows[] = {
        { "nothing won", {}, kDay, 0, 0 },
        { "won today", { { kDay, 90 } }, kDay, 1, 1 },
        { "won yesterday, today still open", { { kDay - 1, 90 } }, kDay, 1, 1 },
        { "three days running", { { kDay - 2, 50 }, { kDay - 1, 60 }, { kDay, 70 } }, kDay, 3, 3 },
        { "the same day twice counts once", { { kDay - 1, 50 }, { kDay, 70 }, { kDay, 40 } }, kDay, 2, 2 },
        { "a missed day breaks it", { { kDay - 3, 50 }, { kDay - 2, 60 }, { kDay, 70 } }, kDay, 1, 2 },
        { "a missed day, nothing since", { { kDay - 3, 50 }, { kDay - 2, 60 } }, kDay, 0, 2 },
        { "clock turned back: an earlier day leaves the streak",
            { { kDay - 1, 50 }, { kDay, 60 }, { kDay - 5, 30 } }, kDay - 5, 2, 2 },
        { "clock set right again", { { kDay - 1, 50 }, { kDay, 60 }, { kDay - 5, 30 }, { kDay + 1, 20 } },
            kDay + 1, 3, 3 },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::unique_ptr<PlayRecord> record = EmptyRecord();
        for (const Win& win : row.wins)
            DailyRecordWin(*record, win.day, win.seconds);
        EXPECT_EQ(DailyCurrentStreak(*record, row.today), row.streak_today);
        EXPECT_EQ(uint32_t(record->daily_longest), row.longest);
        // Even a win that did not touch the streak, such as the one on an earlier day, must leave
        // a best time.
        for (const Win& win : row.wins)
            EXPECT_NE(DailyBestTime(*record, win.day), 0u) << "day " << win.day << " kept";
    }
}

TEST(DailyLevel, BestTimesOfTheLastYear)
{
    std::unique_ptr<PlayRecord> record = EmptyRecord();
    DailyRecordWin(*record, kDay, 80);
    DailyRecordWin(*record, kDay, 95);
    DailyRecordWin(*record, kDay, 61);
    // The lowest of 80, 95 and 61 is kept, whatever the order. A day without a win reads as 0, and
    // asking about it must not disturb the stored day.
    EXPECT_EQ(DailyBestTime(*record, kDay), 61u);
    EXPECT_EQ(DailyBestTime(*record, kDay - 1), 0u);
    EXPECT_EQ(DailyBestTime(*record, kDay), 61u);
    DailyRecordWin(*record, kDay, 0);
    // Since 0 means no win, a win in 0 seconds is stored as 1, which then beats the 61.
    EXPECT_EQ(DailyBestTime(*record, kDay), 1u) << "a win always leaves a time";

    // A year on, the same slot holds the new day; the old one is no longer kept.
    DailyRecordWin(*record, kDay + int32_t(kDailyDaysKept), 70);
    EXPECT_EQ(DailyBestTime(*record, kDay + int32_t(kDailyDaysKept)), 70u);
    EXPECT_EQ(DailyBestTime(*record, kDay), 0u);
    // A clock back by more than a year does not push the later day out.
    DailyRecordWin(*record, kDay, 10);
    EXPECT_EQ(DailyBestTime(*record, kDay + int32_t(kDailyDaysKept)), 70u);

    // Damaged values read back as they are stored, and a win over them still makes sense.
    std::unique_ptr<PlayRecord> odd = EmptyRecord();
    odd->daily_streak = -5;
    odd->daily_longest = -1;
    odd->daily_last_won = kDay - 1;
    // The last win was yesterday, so this one would extend the streak to -5 + 1 = -4; a negative
    // streak must restart at 1 instead, and the longest follows it.
    DailyRecordWin(*odd, kDay, 30);
    EXPECT_EQ(odd->daily_streak, 1);
    EXPECT_EQ(odd->daily_longest, 1);
}

TEST(PlayStatistics, ResultsAddUp)
{
    std::unique_ptr<PlayRecord> record = EmptyRecord();
    PlayStatisticsAddResult(*record, { kLevelWon, 120, 40, 9, 3 });
    PlayStatisticsAddResult(*record, { kLevelWon, 75, 30, 7, 2 });
    PlayStatisticsAddResult(*record, { kLevelLost, 200, 60, 5, 1 });
    PlayStatisticsAddResult(*record, { kLevelWon, 90, 20, 4, 2 });
    PlayStatisticsAddResult(*record, { kLevelQuit, 15, 3, 0, 0 });
    // A level still being played adds nothing; its 999s would show in every total.
    PlayStatisticsAddResult(*record, { kLevelPlaying, 999, 999, 999, 999 });
    EXPECT_EQ(record->levels_won, 3);
    EXPECT_EQ(record->levels_lost, 1);
    EXPECT_EQ(record->levels_abandoned, 1);
    EXPECT_EQ(record->seconds_played, 500);
    EXPECT_EQ(record->bubbles_dropped, 153);
    EXPECT_EQ(record->groups_burst, 25);
    EXPECT_EQ(record->stars_freed, 8);
    // The fastest of the wins at 120, 75 and 90; the level quit after 15 seconds does not count.
    // Quitting also ends the run of wins, as losing does, so the run is 0 and the longest stays at
    // 2.
    EXPECT_EQ(record->fastest_level, 75);
    EXPECT_EQ(record->win_run, 0);
    EXPECT_EQ(record->longest_win_run, 2);

    record->seconds_played = 2147483600;
    record->bubbles_dropped = -7; // as a damaged file may read
    PlayStatisticsAddResult(*record, { kLevelWon, 100, 5, 1, 1 });
    // 2147483600 + 100 would pass the 32-bit limit by 53, so the sum stops at the limit. The
    // negative bubble count is taken as 0 before adding: 5, not -2.
    EXPECT_EQ(record->seconds_played, 2147483647) << "saturates";
    EXPECT_EQ(record->bubbles_dropped, 5);
}

TEST(PlayStatistics, GroupsBurstAreCountedByTheLogic)
{
    GameConfig config {};
    CRandom random(7);
    std::unique_ptr<GameState> state(new GameState());
    GameLogicInitState(*state, random, config);
    EXPECT_EQ(state->groups_burst, 0u);
    // Drop bubbles all round until something bursts.
    for (int frame = 0; frame < 6000 && state->groups_burst == 0 && state->state < kLevelEnded; ++frame)
    {
        // Firing is requested on each frame while the dropper turns, for at most 6000 frames or
        // 100 simulated seconds; the loop also stops if the level ends.
        state->fire_requested = true;
        state->dropper_angle += 0.013;
        GameLogicRunLogic(*state, random, 1.0 / 60);
    }
    // EXPECT rather than ASSERT, so the state is still freed below when this fails.
    EXPECT_GT(state->groups_burst, 0u);
    GameLogicFreeState(*state);
}
