#include "DailyLevel.h"

#include <climits>
#include <cstdio>
#include <ctime>

namespace
{
unsigned Slot(int32_t day)
{
    const int64_t n = kDailyDaysKept;
    return unsigned(((int64_t(day) % n) + n) % n);
}

int32_t Stored(uint32_t seconds)
{
    // 0 means "not won", so a win within the first second keeps one.
    if (seconds == 0)
        return 1;
    return seconds > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(seconds);
}
} // namespace

int32_t DailyDayFromTime(int64_t seconds)
{
    int64_t day = seconds / 86400;
    if (seconds % 86400 < 0)
        day -= 1;
    return day < INT32_MIN ? INT32_MIN : day > INT32_MAX ? INT32_MAX : int32_t(day);
}

std::string DailyDateText(int32_t day)
{
    // Days to the proleptic Gregorian calendar, by 400-year eras counted from 0000-03-01.
    const int64_t z = int64_t(day) + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    char text[64];
    snprintf(text, sizeof text, "%04lld-%02lld-%02lld", (long long)y, (long long)m, (long long)d);
    return text;
}

int32_t DailySeed(int32_t day, int32_t difficulty)
{
    // SplitMix64's finaliser over the day and the difficulty: fixed integer arithmetic, so every
    // machine and every build derives the same seed.
    uint64_t z = (uint64_t(uint32_t(day)) << 32 | uint32_t(difficulty)) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The generator's state must be neither 0 nor its modulus 2^31 - 1.
    return int32_t(1 + z % 2147483646u);
}

uint32_t DailyLevelIndex(int32_t seed)
{
    // The larger half of a stage's discs: a day's level is worth coming back for.
    return 4 + uint32_t(seed) % 6;
}

GameConfig DailyLevelConfig(int32_t day, const GameConfig& player)
{
    GameConfig config {};
    config.difficulty = player.difficulty;
    config.speed = player.speed;
    config.direction = player.direction;
    config.has_run_tutorial = true;
    config.level_seed = DailySeed(day, player.difficulty);
    config.daily_day = day;
    config.stage = kDailyStage;
    config.level = DailyLevelIndex(config.level_seed);
    config.max_level = player.max_level;
    return config;
}

void DailyRecordWin(PlayRecord& record, int32_t day, uint32_t seconds)
{
    const int32_t time = Stored(seconds);
    const unsigned slot = Slot(day);
    int32_t& slot_day = record.daily_day[slot];
    int32_t& slot_time = record.daily_time[slot];
    if (slot_time > 0 && slot_day == day)
    {
        if (time < slot_time)
            slot_time = time;
    }
    else if (slot_time <= 0 || slot_day < day)
    {
        // A slot holding a later day (the clock turned back a year or more) keeps the later one.
        slot_day = day;
        slot_time = time;
    }

    // The same day again adds nothing; an earlier one is simply another day.
    if (record.daily_last_won <= 0 || day > record.daily_last_won)
    {
        const bool next = record.daily_last_won > 0 && record.daily_streak > 0
            && int64_t(day) == int64_t(record.daily_last_won) + 1;
        record.daily_streak = !next            ? 1
            : record.daily_streak == INT32_MAX ? INT32_MAX
                                               : record.daily_streak + 1;
        record.daily_last_won = day;
    }
    if (record.daily_streak < 1)
        record.daily_streak = 1;
    if (record.daily_longest < record.daily_streak)
        record.daily_longest = record.daily_streak;
}

uint32_t DailyBestTime(const PlayRecord& record, int32_t day)
{
    const unsigned slot = Slot(day);
    if (record.daily_day[slot] != day || record.daily_time[slot] <= 0)
        return 0;
    return uint32_t(record.daily_time[slot]);
}

uint32_t DailyCurrentStreak(const PlayRecord& record, int32_t today)
{
    if (record.daily_last_won <= 0 || record.daily_streak <= 0)
        return 0;
    // Before the latest day won the clock is behind: the record stands as it is.
    if (int64_t(today) > int64_t(record.daily_last_won) + 1)
        return 0;
    return uint32_t(record.daily_streak);
}

int32_t DailyToday()
{
    return DailyDayFromTime(int64_t(std::time(nullptr)));
}
