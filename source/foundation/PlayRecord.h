// What the game remembers of how one difficulty is played: the daily level's results and the
// statistics. Plain 32-bit fields only, so that every one is a row of the settings table.
#pragma once

#include <cstdint>

// Days of daily results kept: a year, leap day included.
const unsigned kDailyDaysKept = 366;

// The record of one difficulty; zero-filled means nothing played yet.
struct PlayRecord
{
    // Daily results in a ring: slot day % kDailyDaysKept holds that day's best time, or an older
    // day's until the day is won.
    int32_t daily_day[kDailyDaysKept]; // days since 1970-01-01 (UTC) of the slot's result
    int32_t daily_time[kDailyDaysKept]; // best whole seconds of that day's level; 0 = none
    int32_t daily_last_won; // the latest day won; 0 = none
    int32_t daily_streak; // consecutive days won, ending at daily_last_won
    int32_t daily_longest; // the longest such run ever

    // Statistics, counted at every result.
    int32_t levels_won;
    int32_t levels_lost;
    int32_t levels_abandoned;
    int32_t bubbles_dropped;
    int32_t groups_burst;
    int32_t stars_freed;
    int32_t seconds_played;
    int32_t fastest_level; // whole seconds of the fastest win; 0 = none
    int32_t win_run; // levels won in a row up to the last result
    int32_t longest_win_run;
};
