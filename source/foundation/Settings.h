// Per-difficulty access to the settings store: one table row for each difficulty, naming its settings.
#pragma once

#include "KestrelConfiguration.h"

// The campaign settings of one difficulty; every difficulty shares these accessors over its own row.
struct DifficultySettings
{
    SettingId current_stage; // the last selected stage
    SettingId current_level; // the last selected level of each stage
    SettingId max_level; // the highest level won
    SettingId high_scores; // the best time of each level

    // Returns the last selected stage.
    int get_current_stage() const;
    // Sets the selected stage and writes it to the store.
    void set_current_stage(int stage) const;
    // Returns the selected level of a stage (stage below 4).
    int get_current_level(unsigned stage) const;
    // Sets the selected level of a stage and writes it to the store; throws for a stage above 3.
    void set_current_level(unsigned stage, int level) const;
    // Returns the highest level won, as stage * 10 + level + 1; 0 = none.
    int get_max_level() const;
    // Sets the highest level won and writes it to the store.
    void set_max_level(int level) const;
    // Returns the best-time array (40 entries, stage * 10 + level) for reading.
    int* get_high_scores() const;
    // Sets the best time of a level and writes it to the store; throws for an index above 39.
    void set_high_score(unsigned index, int seconds) const;
};

// The settings of a difficulty (0 Easy, 1 Medium, 2 Hard); null for any other difficulty.
const DifficultySettings* config_difficulty_settings(unsigned difficulty);

// Stores the selected stage of the difficulty; other difficulties store nothing.
void config_set_current_stage(unsigned difficulty, unsigned stage);
// Stores the selected level of a stage of the difficulty; other difficulties store nothing.
void config_set_current_level(unsigned difficulty, unsigned stage, unsigned level);
