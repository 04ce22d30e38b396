// The game session: its record and the functions that run it.
#pragma once

#include "Settings.h"

#include <cstdint>

// Settings and progress of one game session; zero-filled by its owner before use.
struct GameConfig
{
    int32_t difficulty; // 0 Easy, 1 Medium, 2 Hard
    bool play_tutorial; // the player chose the tutorial on the stage screen
    uint32_t stage; // 0..3, 4 once the last stage is won
    uint32_t level; // 0..9, 10 once the stage's last level is won
    bool has_run_tutorial; // copy of the has_run_tutorial setting
    uint32_t max_level; // overall index of the furthest level unlocked
    int32_t speed; // 0 Slow, 1 Normal, 2 Fast
    int32_t direction; // 0 Normal, 1 Reverse
    uint32_t level_time; // whole seconds of the level that just ended
    const int32_t* high_scores; // the difficulty's 40 best times (stage * 10 + level), or null
};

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

// Runs one game session: stage and level selection, play, progress; returns when the player leaves or quits.
void GameRunGame();

// True when a character event is the drop key's; a letter matches its key code in either case.
bool GameIsFireCharacter(int character);

// Input handler of a level in play; user data is the level's GameState.
void GameEventHandler(void* state, unsigned code, void* payload);
