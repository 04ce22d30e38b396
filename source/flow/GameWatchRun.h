// Watching a level's best run: its recording played back on screen as it was played.
#pragma once

#include "GameConfig.h"

// Plays the best run of config's difficulty and stage, level `level`, at its own pace with its sounds,
// then the level-won screen; any key, a click or Escape leaves. False when there is no run to show.
bool GameWatchBestRun(const GameConfig& config, unsigned level);

// What the player did while a run is watched.
struct WatchInput
{
    bool pressed; // a key or button went down while watching
    bool leave; // and came up again, or the quit command came
};

// Input handler of a run being watched; user data is its WatchInput.
void GameWatchEventHandler(void* input, unsigned code, void* payload);
