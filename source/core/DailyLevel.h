// The daily level: one level a day, the same for every player on that date at that difficulty,
// and the rules of the daily results kept in a PlayRecord.
#pragma once

#include "GameConfig.h"
#include "PlayRecord.h"

#include <cstdint>
#include <string>

// The daily level is built with the settings of a level of this stage.
const uint32_t kDailyStage = 3;

// The day (days since 1970-01-01, UTC) that a calendar time in seconds since the epoch falls on.
int32_t DailyDayFromTime(int64_t seconds);
// Today's number for the daily level: days since 1970-01-01 by the UTC calendar.
int32_t DailyToday();
// The calendar date of a day as "YYYY-MM-DD".
std::string DailyDateText(int32_t day);
// The seed of a day's level at a difficulty: a pure function of the two, in 1 .. 2^31 - 2.
int32_t DailySeed(int32_t day, int32_t difficulty);
// The level index (0..9) whose size the day's level takes, from its seed.
uint32_t DailyLevelIndex(int32_t seed);
// The session settings of the day's level: the player's difficulty, speed and direction from
// `player`, the daily stage, the seeded level, no best times.
GameConfig DailyLevelConfig(int32_t day, const GameConfig& player);

// Records a win of `day`'s level in `seconds`: the day's best time and the streaks. A day before
// the latest one won (a clock turned back) keeps its time but leaves the streak alone.
void DailyRecordWin(PlayRecord& record, int32_t day, uint32_t seconds);
// The best time of `day`'s level in whole seconds, 0 if that day is not won (or no longer kept).
uint32_t DailyBestTime(const PlayRecord& record, int32_t day);
// The streak as it stands on `today`: alive while the latest day won is today or yesterday, else 0.
uint32_t DailyCurrentStreak(const PlayRecord& record, int32_t today);
