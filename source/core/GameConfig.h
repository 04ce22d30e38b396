// The settings and progress of one game session: what the level generator and every screen read.
#pragma once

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
    int32_t level_seed; // nonzero: the level is built from this seed (the daily level), else afresh
    bool play_daily; // the player chose the daily level on the stage screen
    int32_t daily_day; // with level_seed: the day (days since 1970-01-01, UTC) whose daily level it is
    // What the level that just ended came to, beside its time.
    uint32_t level_dropped;
    uint32_t level_bursts;
    uint32_t level_stars;
};
