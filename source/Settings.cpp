/*
 * Routes a stage or level choice to the easy, medium or hard setter for its difficulty number.
 * Difficulty 1 with stage 2 and level 5 ends in config_set_current_level_medium(2, 5). Values are
 * passed on without a range test, converted to int where cast.
 */
#include "Settings.h"

#include "KestrelConfiguration.h"

void config_set_current_stage(int difficulty, unsigned stage)
{
    switch (difficulty)
    {
    case 0:
        config_set_current_stage_easy(static_cast<int>(stage));
        break;
    case 1:
        config_set_current_stage_medium(static_cast<int>(stage));
        break;
    case 2:
        config_set_current_stage_hard(static_cast<int>(stage));
        break;
    default:
        break;
    }
}

void config_set_current_level(int difficulty, unsigned stage, unsigned level)
{
    switch (difficulty)
    {
    case 0:
        config_set_current_level_easy(stage, static_cast<int>(level));
        break;
    case 1:
        config_set_current_level_medium(stage, static_cast<int>(level));
        break;
    case 2:
        config_set_current_level_hard(stage, static_cast<int>(level));
        break;
    default:
        break;
    }
}
