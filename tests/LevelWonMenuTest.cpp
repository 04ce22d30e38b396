// The level-won screen: its layouts, its endings and the rain coming to rest.
#include "GameLevelWonMenu.h"

#include "Game.h"
#include "KestrelEngine.h"
#include "util/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
GameConfig MakeConfig(int difficulty, unsigned stage, unsigned level, unsigned seconds)
{
    GameConfig config;
    std::memset(&config, 0, sizeof config);
    config.difficulty = difficulty;
    config.stage = stage;
    config.level = level;
    config.level_time = seconds;
    return config;
}

struct Rain
{
    explicit Rain(const GameConfig& config, int width = 1024, int height = 768)
        : holder(new WonLevelMenuState())
        , state(*holder)
        , random(1234)
    {
        LevelWonInitState(state, config, width, height);
    }
    ~Rain() { LevelWonFreeState(state); }

    // Runs frames of 1/60 s for the given time; stops early once the screen asks to close.
    void Run(double seconds)
    {
        for (double t = 0; t < seconds && !state.done; t += 1.0 / 60)
            MenuRunLogic(state, random, 1.0 / 60);
    }

    std::unique_ptr<WonLevelMenuState> holder;
    WonLevelMenuState& state;
    CRandom random;
};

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

TEST(LevelWonMenu, ColourCountFollowsDifficultyAndStage)
{
    struct Case
    {
        int difficulty;
        unsigned stage;
        unsigned colors;
    } cases[] = { { 0, 0, 5 }, { 0, 1, 5 }, { 0, 2, 6 }, { 1, 0, 6 }, { 2, 3, 11 } };
    for (const Case& c : cases)
    {
        Rain rain(MakeConfig(c.difficulty, c.stage, 0, 10));
        EXPECT_EQ(rain.state.color_count, c.colors) << c.difficulty << " " << c.stage;
    }

    // Every spawned ball takes a colour number below the count.
    Rain easy(MakeConfig(0, 0, 0, 10));
    easy.Run(20);
    ASSERT_GT(easy.state.ball_count, 70u);
    bool seen[5] = {};
    for (unsigned i = 0; i < easy.state.ball_count; ++i)
    {
        ASSERT_LT(easy.state.balls[i].color, 5);
        seen[easy.state.balls[i].color] = true;
    }
    for (bool s : seen)
        EXPECT_TRUE(s);
}

TEST(LevelWonMenu, StaysOpenFor30SecondsThenClosesOnceTheRainSettles)
{
    Rain rain(MakeConfig(1, 2, 3, 42));
    EXPECT_EQ(rain.state.x_extent, 1024.0 / 768);
    EXPECT_EQ(rain.state.y_extent, 1.0);

    while (rain.state.screen_time <= 30)
    {
        MenuRunLogic(rain.state, rain.random, 1.0 / 60);
        ASSERT_FALSE(rain.state.done) << rain.state.screen_time;
    }
    // One ball every quarter second.
    EXPECT_NEAR(rain.state.ball_count, 120, 1);

    rain.Run(200);
    ASSERT_TRUE(rain.state.done);
    unsigned moving = 0;
    for (unsigned i = 0; i < rain.state.ball_count; ++i)
        if (!rain.state.balls[i].resting && rain.state.balls[i].position.y < rain.state.y_extent + 1.0 / 15)
            ++moving;
    EXPECT_LE(moving, 9u);
}

TEST(LevelWonMenu, ClosingCountsOnlyMovingBallsInsideTheWindow)
{
    // Falling balls well apart and clear of the pegs, some on screen and some still above it.
    struct Case
    {
        double time;
        unsigned on_screen, above, resting;
        bool closes;
    } cases[] = {
        { 30.5, 9, 0, 0, true }, // little is moving
        { 30.5, 10, 0, 0, false }, // one too many
        { 30.5, 9, 20, 0, true }, // not yet in the window
        { 30.5, 9, 0, 20, true }, // frozen
        { 30.5, 0, 0, 0, true }, // nothing at all
        { 30.0, 0, 0, 0, false }, // more than 30 seconds, not 30
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(
            testing::Message() << c.time << " " << c.on_screen << " " << c.above << " " << c.resting);
        Rain rain(MakeConfig(0, 0, 0, 0));
        WonLevelMenuState& s = rain.state;
        auto place = [&](double x, double y, bool resting)
        {
            WonLevelMenuState::Ball& b = s.balls[s.ball_count++];
            b.position = CPoint { x, y };
            b.velocity = CVector { 0, -0.5 };
            b.resting = resting;
        };
        for (unsigned i = 0; i < c.on_screen; ++i)
            place(-1.2 + 0.25 * i, -0.4, false);
        for (unsigned i = 0; i < c.above; ++i)
            place(-1.2 + 0.12 * i, s.y_extent + 0.3, false);
        for (unsigned i = 0; i < c.resting; ++i)
            place(-1.2 + 0.12 * i, -0.7, true);
        s.screen_time = c.time;
        MenuRunLogic(s, rain.random, 0.001);
        EXPECT_EQ(s.done, c.closes);
    }
}

TEST(LevelWonMenu, SpawningStopsAt512Balls)
{
    Rain rain(MakeConfig(0, 0, 0, 0));
    // Keep the screen open past its own ending to see the spawn event run dry.
    for (int frame = 0; frame < 60 * 140; ++frame)
    {
        rain.state.done = false;
        MenuRunLogic(rain.state, rain.random, 1.0 / 60);
    }
    EXPECT_EQ(rain.state.ball_count, 512u);
    EXPECT_LT(rain.state.spawn_timer, 0.25);
}

TEST(LevelWonMenu, RainComesToRestInsideTheWallsAndOutsidePegs)
{
    Rain rain(MakeConfig(2, 1, 5, 75));
    WonLevelMenuState& s = rain.state;
    std::vector<CPoint> rested(WonLevelMenuState::kMaxBalls);
    std::vector<bool> was_resting(WonLevelMenuState::kMaxBalls, false);
    const double r = 1.0 / 15;
    const double tolerance = 0.2 * r;
    double worst = 0;

    for (int frame = 0; frame < 60 * 60; ++frame)
    {
        MenuRunLogic(s, rain.random, 1.0 / 60);
        for (unsigned i = 0; i < s.ball_count; ++i)
        {
            const WonLevelMenuState::Ball& b = s.balls[i];
            if (was_resting[i])
            {
                // Frozen for good: not a bit of motion after settling.
                ASSERT_EQ(b.position.x, rested[i].x) << i;
                ASSERT_EQ(b.position.y, rested[i].y) << i;
            }
            else if (b.resting)
            {
                was_resting[i] = true;
                rested[i] = b.position;
            }
            if (b.position.y > s.y_extent)
                continue;
            worst = std::max(worst, -s.x_extent + r - b.position.x);
            worst = std::max(worst, b.position.x - (s.x_extent - r));
            worst = std::max(worst, -s.y_extent + r - b.position.y);
            for (const double* peg : kWallPositions)
            {
                double d = std::hypot(b.position.x - peg[0], b.position.y - peg[1]);
                worst = std::max(worst, peg[2] + r - d);
            }
        }
    }
    EXPECT_LT(worst, tolerance);

    unsigned resting = 0;
    for (unsigned i = 0; i < s.ball_count; ++i)
        resting += s.balls[i].resting;
    // Heaps form: most of the balls that reached the ground are frozen.
    EXPECT_GT(resting, s.ball_count / 2);
}
