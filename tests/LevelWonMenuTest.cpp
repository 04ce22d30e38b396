// The level-won screen: its layouts and its endings.
#include "GameLevelWonMenu.h"

#include "KestrelEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Reduces glyphs to (row, column) pairs, so one comparison checks both which characters were
// picked and how many, apart from their positions.
std::vector<std::pair<int, int>> Cells(const WonLevelMenuGlyph* glyphs, unsigned n)
{
    std::vector<std::pair<int, int>> cells;
    for (unsigned i = 0; i < n; ++i)
        cells.push_back({ glyphs[i].row, glyphs[i].column });
    return cells;
}
}

TEST(LevelWonLayout, TimeIsMinutesColonAndTwoDigitsCentred)
{
    // Digit d sits at row d / 5, column d % 5, and the colon follows the top row's five digits. So
    // 599 seconds, 9:59, gives { 1, 4 }, the colon, { 1, 0 }, { 1, 4 }. Minutes are not split into
    // hours: 3600 reads 60:00.
    const int colon_row = 0, colon_col = 5;
    struct Case
    {
        unsigned seconds;
        std::vector<std::pair<int, int>> cells;
    } cases[] = {
        { 75, { { 0, 1 }, { colon_row, colon_col }, { 0, 1 }, { 1, 0 } } },
        { 0, { { 0, 0 }, { colon_row, colon_col }, { 0, 0 }, { 0, 0 } } },
        { 3600, { { 1, 1 }, { 0, 0 }, { colon_row, colon_col }, { 0, 0 }, { 0, 0 } } },
        { 599, { { 1, 4 }, { colon_row, colon_col }, { 1, 0 }, { 1, 4 } } },
    };
    for (const Case& c : cases)
    {
        WonLevelMenuGlyph glyphs[13];
        unsigned n = LevelWonTimeLayout(c.seconds, glyphs);
        SCOPED_TRACE(c.seconds);
        // Has to stop the test on a mismatch, since the checks below index glyphs[n - 1] and need
        // a nonzero count.
        ASSERT_EQ(Cells(glyphs, n), c.cells);
        // Centred on x = 0, glyphs abutting, all on one row.
        EXPECT_DOUBLE_EQ(glyphs[0].x0, n * 0.071484375 * -0.5);
        EXPECT_NEAR(glyphs[n - 1].x1, -glyphs[0].x0, 1e-12);
        for (unsigned i = 0; i < n; ++i)
        {
            EXPECT_NEAR(glyphs[i].x1 - glyphs[i].x0, 0.071484375, 1e-12);
            EXPECT_DOUBLE_EQ(glyphs[i].y0, -0.2625);
            EXPECT_DOUBLE_EQ(glyphs[i].y1, -0.1375);
            if (i)
            {
                EXPECT_NEAR(glyphs[i].x0, glyphs[i - 1].x1, 1e-12);
            }
        }
    }
}

TEST(LevelWonLayout, LevelNumberFollowsTheLabel)
{
    // Levels count from zero and are shown plus one, so 9 reads 10. The label, a gap of half a
    // digit and the digits are centred together on x = 0: with one digit, (0.296 + 0.03702890625 +
    // 0.0740578125) / 2 = 0.203543359375, which negated is x0.
    struct Case
    {
        unsigned level;
        double x0;
        std::vector<std::pair<int, int>> cells;
    } cases[] = {
        { 0, -0.20354335937499998, { { 0, 1 } } },
        { 4, -0.20354335937499998, { { 1, 0 } } },
        { 9, -0.24057226562499998, { { 0, 1 }, { 0, 0 } } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        // Filled as left, lower y, right, upper y.
        double label[4];
        WonLevelMenuGlyph glyphs[10];
        unsigned n = LevelWonNumberLayout(c.level, label, glyphs);
        ASSERT_EQ(Cells(glyphs, n), c.cells);
        EXPECT_DOUBLE_EQ(label[0], c.x0);
        EXPECT_DOUBLE_EQ(label[1], 0.18525);
        EXPECT_DOUBLE_EQ(label[2], c.x0 + 0.296);
        EXPECT_DOUBLE_EQ(label[3], 0.31475);
        EXPECT_DOUBLE_EQ(glyphs[0].x0, c.x0 + 0.296 + 0.03702890625);
        for (unsigned i = 0; i < n; ++i)
        {
            EXPECT_NEAR(glyphs[i].x1 - glyphs[i].x0, 0.0740578125, 1e-12);
            EXPECT_DOUBLE_EQ(glyphs[i].y0, 0.18525);
            EXPECT_DOUBLE_EQ(glyphs[i].y1, 0.31475);
        }
    }
}

