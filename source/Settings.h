// Per-difficulty helpers over the settings store.
#pragma once

// Stores the selected stage of the difficulty (0 Easy, 1 Medium, 2 Hard); other difficulties store nothing.
void config_set_current_stage(int difficulty, unsigned stage);
// Stores the selected level of a stage of the difficulty; other difficulties store nothing.
void config_set_current_level(int difficulty, unsigned stage, unsigned level);
