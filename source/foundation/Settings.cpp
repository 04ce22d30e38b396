/*
 * Maps a difficulty number to a constant row of setting ids, so one set of accessors serves all
 * three difficulties. Reads come straight from the field in memory, while writes go through
 * SettingWrite and reach the file only at a later config_flush.
 */
#include "Settings.h"

namespace
{
// Row order is the difficulty number, and all four columns share one type, so a swapped pair would
// still compile.
const DifficultySettings kDifficultySettings[3] = {
    { kSettingCurrentStageEasy, kSettingCurrentLevelEasy, kSettingMaxLevelEasy, kSettingHighScoresEasy },
    { kSettingCurrentStageMedium, kSettingCurrentLevelMedium, kSettingMaxLevelMedium,
        kSettingHighScoresMedium },
    { kSettingCurrentStageHard, kSettingCurrentLevelHard, kSettingMaxLevelHard, kSettingHighScoresHard },
};
} // namespace

int DifficultySettings::get_current_stage() const
{
    return *kSettingKeys[current_stage].field;
}

void DifficultySettings::set_current_stage(int stage) const
{
    SettingWrite(current_stage, 0, stage);
}

int DifficultySettings::get_current_level(unsigned stage) const
{
    // Unchecked, so the caller must rule out the finished-campaign stage value 4 first.
    return kSettingKeys[current_level].field[stage];
}

void DifficultySettings::set_current_level(unsigned stage, int level) const
{
    SettingWrite(current_level, stage, level);
}

int DifficultySettings::get_max_level() const
{
    return *kSettingKeys[max_level].field;
}

void DifficultySettings::set_max_level(int level) const
{
    SettingWrite(max_level, 0, level);
}

int* DifficultySettings::get_high_scores() const
{
    // This is the live array; writing through it would bypass the store.
    return kSettingKeys[high_scores].field;
}

void DifficultySettings::set_high_score(unsigned index, int seconds) const
{
    // Index 23, stage 2 level 3, is stored as entry 24.
    SettingWrite(high_scores, index, seconds);
}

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
    // An unknown difficulty is ignored, but a stage above 3 still throws.
    if (const DifficultySettings* settings = config_difficulty_settings(difficulty))
        settings->set_current_level(stage, static_cast<int>(level));
}
