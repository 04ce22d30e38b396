// Per-difficulty access to the settings store: one table row of accessors for each difficulty.
#pragma once

// The campaign settings of one difficulty, through the store's own accessors.
struct DifficultySettings
{
    int (*get_current_stage)();
    void (*set_current_stage)(int stage);
    int (*get_current_level)(unsigned stage);
    void (*set_current_level)(unsigned stage, int level);
    int (*get_max_level)();
    void (*set_max_level)(int level);
    int* (*get_high_scores)();
    void (*set_high_score)(unsigned index, int seconds);
};

// The accessors of a difficulty (0 Easy, 1 Medium, 2 Hard); null for any other difficulty.
const DifficultySettings* config_difficulty_settings(unsigned difficulty);

// Stores the selected stage of the difficulty; other difficulties store nothing.
void config_set_current_stage(unsigned difficulty, unsigned stage);
// Stores the selected level of a stage of the difficulty; other difficulties store nothing.
void config_set_current_level(unsigned difficulty, unsigned stage, unsigned level);
