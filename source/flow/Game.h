// The game session: its record and the functions that run it.
#pragma once

#include "GameConfig.h"
#include "Settings.h"

#include <cstdint>

struct LandingPrediction;

// The screens a session runs, called through this table so that a test can script a session.
struct GameSessionScreens
{
    bool (*stage_menu)(GameConfig& config);
    void (*tutorial)();
    bool (*level_menu)(GameConfig& config);
    uint32_t (*play_level)(GameConfig& config);
    void (*level_won)(GameConfig& config);
    void (*stage_won)(GameConfig& config);
};

// The session's screens; the real ones unless a test replaced them.
extern GameSessionScreens gGameSessionScreens;

// Plays the level config.stage, config.level to its end; sets config.level_time and returns the state code.
uint32_t GamePlayLevel(GameConfig& config);

// The landing mark the level in play shows now (the landing preview on, the player aiming), or null.
const LandingPrediction* GameLevelLandingMark();

// Adds a level's end (its state code; its time and counts in `level`) to the difficulty's statistics,
// and a won daily level (`level.level_seed` set) to the daily results of `daily_day`; not flushed.
void GameRecordResult(int difficulty, uint32_t result, const GameConfig& level, int32_t daily_day);

// Runs one game session: stage and level selection, play, progress; returns when the player leaves or quits.
void GameRunGame();

// True when a character event is the drop key's; a letter matches its key code in either case.
bool GameIsFireCharacter(int character);

// Input handler of a level in play; user data is the level's GameState.
void GameEventHandler(void* state, unsigned code, void* payload);
