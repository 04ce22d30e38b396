// Watching a level's best run: its recording played back on screen as it was played.
#pragma once

#include "GameConfig.h"

#include <cstdint>

// Plays the best run of config's difficulty and stage, level `level`, at its own pace with its sounds,
// then the level-won screen; any key, a click or Escape leaves. False when there is no run to show.
bool GameWatchBestRun(const GameConfig& config, unsigned level);
// Plays the best run of `day`'s daily level at config's difficulty the same way, to its last step (a
// daily level has no level-won screen). False when there is no run to show.
bool GameWatchDailyBestRun(const GameConfig& config, int32_t day);

// What the player did while a run is watched.
struct WatchInput
{
    bool pressed; // a key or button went down while watching
    bool leave; // and came up again, or the quit command came
};

// Input handler of a run being watched; user data is its WatchInput.
void GameWatchEventHandler(void* input, unsigned code, void* payload);
