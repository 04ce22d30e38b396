// The progress lines of the stage and level selection screens.
#include "GameLevelMenu.h"
#include "GameStageMenu.h"

#include <gtest/gtest.h>

// The text follows from max_level, the number of levels won over four stages of ten. With 25,
// stage 2 has 25 - 2 * 10 = 5 levels won, and stage 3 is still shut, so it names the stage before
// it, counted from one: "Complete Stage 3 First".
TEST(StageMenuProgressText, FollowsTheFurthestLevelUnlocked)
{
    struct Case
    {
        unsigned max_level;
        const char* lines[4];
    } cases[] = {
        { 0,
            { "Completed 0 of 10 Levels", "Complete Stage 1 First", "Complete Stage 2 First",
                "Complete Stage 3 First" } },
        { 25,
            { "Completed All Levels", "Completed All Levels", "Completed 5 of 10 Levels",
                "Complete Stage 3 First" } },
        { 40,
            { "Completed All Levels", "Completed All Levels", "Completed All Levels",
                "Completed All Levels" } },
        { 30,
            { "Completed All Levels", "Completed All Levels", "Completed All Levels",
                "Completed 0 of 10 Levels" } },
    };
    for (const Case& c : cases)
        for (unsigned stage = 0; stage < 4; ++stage)
            EXPECT_EQ(StageMenuProgressText(stage, c.max_level), c.lines[stage])
                << "max_level " << c.max_level << ", stage " << stage;
}

// With max_level 3, levels 0 to 2 are won and show their times, level 3 is open and shows nothing,
// and from level 4 on the text names the level before, counted from one.
TEST(LevelMenuProgressText, GivesBestTimesOfWonLevelsAndWhatToCompleteFirst)
{
    int32_t scores[40] = {};
    scores[0] = 75;
    // A won level with a score of 0 has no recorded time, so 0:00 is not shown.
    scores[1] = 0;
    scores[2] = 600;
    const char* first_stage[10] = { "Best Time: 1:15", "Best Time: --unavailable--", "Best Time: 10:00", "",
        "Complete Level 4 First", "Complete Level 5 First", "Complete Level 6 First",
        "Complete Level 7 First", "Complete Level 8 First", "Complete Level 9 First" };
    for (unsigned level = 0; level < 10; ++level)
        EXPECT_EQ(LevelMenuProgressText(0, level, 3, scores), first_stage[level]) << "level " << level;

    // The second stage with only its first level open.
    EXPECT_EQ(LevelMenuProgressText(1, 0, 10, scores), "");
    // The numbers restart with the stage: level 1 here asks for Level 1, not Level 11.
    for (unsigned level = 1; level < 10; ++level)
        EXPECT_EQ(LevelMenuProgressText(1, level, 10, scores),
            "Complete Level " + std::to_string(level) + " First");
}

TEST(LevelMenuProgressText, WritesMinutesAndTwoDigitSeconds)
{
    struct Case
    {
        int32_t seconds;
        const char* text;
    } cases[] = { { 59, "Best Time: 0:59" }, { 3600, "Best Time: 60:00" }, { 61, "Best Time: 1:01" },
        { 0, "Best Time: --unavailable--" } };
    for (const Case& c : cases)
    {
        int32_t scores[40] = {};
        // Scores are indexed over all stages: 2 * 10 + 5 = 25.
        scores[25] = c.seconds;
        EXPECT_EQ(LevelMenuProgressText(2, 5, 39, scores), c.text);
    }
    // Without a score array the time reads as missing.
    EXPECT_EQ(LevelMenuProgressText(2, 5, 39, nullptr), "Best Time: --unavailable--");
}
