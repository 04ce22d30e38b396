/*
 * Folds the outcome of one finished level into a running record, with every addition going through
 * one saturating helper so that a count stops at INT32_MAX and never wraps to a negative.
 */
#include "PlayStatistics.h"

#include "GameLogic.h"

#include <climits>

namespace
{
void Add(int32_t& count, uint32_t amount)
{
    const int64_t sum = int64_t(count < 0 ? 0 : count) + int64_t(amount);
    count = sum > INT32_MAX ? INT32_MAX : int32_t(sum);
}
} // namespace

void PlayStatisticsAddResult(PlayRecord& record, const LevelResult& result)
{
    if (result.state == kLevelWon)
    {
        Add(record.levels_won, 1);
        Add(record.win_run, 1);
        const int32_t seconds = result.seconds > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(result.seconds);
        // Zero or less means no win is timed yet, so a win of 0 seconds is stored as 1; a stored 0
        // would let a later 40-second win replace it.
        if (record.fastest_level <= 0 || seconds < record.fastest_level)
            record.fastest_level = seconds == 0 ? 1 : seconds;
        if (record.longest_win_run < record.win_run)
            record.longest_win_run = record.win_run;
    }
    else if (result.state == kLevelLost)
    {
        Add(record.levels_lost, 1);
        record.win_run = 0;
    }
    else if (result.state == kLevelQuit)
    {
        Add(record.levels_abandoned, 1);
        record.win_run = 0;
    }
    else
        return;
    Add(record.seconds_played, result.seconds);
    Add(record.bubbles_dropped, result.bubbles_dropped);
    Add(record.groups_burst, result.groups_burst);
    Add(record.stars_freed, result.stars_freed);
}
