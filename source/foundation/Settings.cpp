#include "Settings.h"

#include "KestrelConfiguration.h"

namespace
{
const DifficultySettings kDifficultySettings[3] = {
    { config_get_current_stage_easy, config_set_current_stage_easy, config_get_current_level_easy,
        config_set_current_level_easy, config_get_max_level_easy, config_set_max_level_easy,
        config_array_get_high_scores_easy, config_set_high_scores_easy },
    { config_get_current_stage_medium, config_set_current_stage_medium, config_get_current_level_medium,
        config_set_current_level_medium, config_get_max_level_medium, config_set_max_level_medium,
        config_array_get_high_scores_medium, config_set_high_scores_medium },
    { config_get_current_stage_hard, config_set_current_stage_hard, config_get_current_level_hard,
        config_set_current_level_hard, config_get_max_level_hard, config_set_max_level_hard,
        config_array_get_high_scores_hard, config_set_high_scores_hard },
};
} // namespace

const DifficultySettings* config_difficulty_settings(unsigned difficulty)
{
    return difficulty < 3 ? &kDifficultySettings[difficulty] : nullptr;
}

void config_set_current_stage(unsigned difficulty, unsigned stage)
{
    if (const DifficultySettings* settings = config_difficulty_settings(difficulty))
        settings->set_current_stage(static_cast<int>(stage));
}

void config_set_current_level(unsigned difficulty, unsigned stage, unsigned level)
{
    if (const DifficultySettings* settings = config_difficulty_settings(difficulty))
        settings->set_current_level(stage, static_cast<int>(level));
}
