// The statistics of a difficulty, counted from the end of every level.
#pragma once

#include "PlayRecord.h"

#include <cstdint>

// What one level in play came to.
struct LevelResult
{
    uint32_t state; // kLevelQuit, kLevelLost or kLevelWon; other codes count nothing
    uint32_t seconds; // whole seconds played
    uint32_t bubbles_dropped;
    uint32_t groups_burst;
    uint32_t stars_freed;
};

// Adds a level's result to the statistics; every count saturates at the largest stored value.
void PlayStatisticsAddResult(PlayRecord& record, const LevelResult& result);
