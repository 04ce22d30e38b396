// The statistics screen: each difficulty's figures, and the daily level's last days as bars.
#pragma once

#include "PlayRecord.h"

#include <cstdint>
#include <string>

class wxBitmap;

// Days of daily times the screen's picture shows, ending today.
const unsigned kStatisticsDays = 30;

// A duration as "M:SS", or "H:MM:SS" from an hour on.
std::string StatisticsTimeText(uint32_t seconds);
// The best daily times (0 = not won) of the kStatisticsDays days ending at today, oldest first.
void StatisticsDailyTimes(const PlayRecord& record, int32_t today, uint32_t times[kStatisticsDays]);
// A width x height picture of the times as bars, the longest the full height, today's brightest; a day
// not won is a dot on the baseline.
wxBitmap StatisticsDailyBars(const uint32_t times[kStatisticsDays], int width, int height);

// Runs the statistics menu until the player leaves it; the quit command sets the quit flag.
void GameRunStatisticsMenu();
