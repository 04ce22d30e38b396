/*
 * Builds levels through TestLevel from a difficulty, stage, level number and, where given, seed,
 * speed and direction, then inspects the GameState that results. The tests cover the size of the
 * ten layouts, the tuning values, the hexagonal links between balls, the colours and stars, and
 * the starting view. Each test builds its own levels, and what the random generator decides is
 * repeatable because it follows from the seed.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "CoreTestSupport.h"

namespace
{
unsigned int CountWorld(const GameState& state)
{
    // Only the first ball_count entries of balls are in play, so the scan stops there.
    unsigned int world = 0;
    for (unsigned int i = 0; i < state.ball_count; i++)
        world += state.balls[i]->world ? 1 : 0;
    return world;
}
} // namespace

TEST(LevelGeneration, BallCountsOfTheTenLayouts)
{
    // The totals include the 7 world balls, so level 0 has 48 coloured ones.
    const unsigned int expected[10] = { 55, 85, 121, 169, 235, 295, 361, 433, 511, 595 };
    for (unsigned int level = 0; level < 10; level++)
    {
        TestLevel generated(0, 0, level);
        EXPECT_EQ(generated->ball_count, expected[level]) << "level " << level;
        EXPECT_EQ(CountWorld(*generated), 7u) << "level " << level;
        EXPECT_TRUE(PoolIsConsistent(*generated));
        EXPECT_EQ(generated->moving_count, 0u);
    }
    // 13 modulo 10 is 3, hence the 169 balls of level 3.
    TestLevel wrapped(0, 0, 13);
    EXPECT_EQ(wrapped->ball_count, 169u) << "the level number is used modulo 10";
}

TEST(LevelGeneration, ParametersByDifficultyAndStage)
{
    // One difficulty weighs as much as two stages for refill, pull and colours. With step = 2 *
    // difficulty + stage, refill is 5 - 0.6125 * step and pull 1 + 0.25 * step, so difficulty 1
    // stage 0 equals difficulty 0 stage 2. Colours are 4 + step but at least 5.
    struct Row
    {
        int difficulty;
        unsigned int stage;
        double refill, pull;
        // Bubbles are the ball count times (4 - difficulty) * (6 - stage) / 6, rounded down: on
        // difficulty 0 stage 1, 55 * 4 * 5 / 6 gives 183. The suffixes 0 and 9 are the level
        // numbers, the smallest and largest layouts.
        unsigned int colors, bubbles0, bubbles9, stars0, stars9;
    };
    const Row rows[] = {
        { 0, 0, 5.0, 1.0, 5, 220, 2380, 2, 29 },
        { 0, 1, 4.3875, 1.25, 5, 183, 1983, 2, 29 },
        { 0, 2, 3.775, 1.5, 6, 146, 1586, 2, 29 },
        { 0, 3, 3.1625, 1.75, 7, 110, 1190, 2, 29 },
        { 1, 0, 3.775, 1.5, 6, 165, 1785, 5, 59 },
        { 1, 1, 3.1625, 1.75, 7, 137, 1487, 5, 59 },
        { 1, 2, 2.55, 2.0, 8, 110, 1190, 5, 59 },
        { 1, 3, 1.9375, 2.25, 9, 82, 892, 5, 59 },
        { 2, 0, 2.55, 2.0, 8, 110, 1190, 8, 89 },
        { 2, 1, 1.9375, 2.25, 9, 91, 991, 8, 89 },
        { 2, 2, 1.325, 2.5, 10, 73, 793, 8, 89 },
        { 2, 3, 0.7125, 2.75, 11, 55, 595, 8, 89 },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << "difficulty " << row.difficulty << " stage " << row.stage);
        TestLevel first(row.difficulty, row.stage, 0);
        TestLevel last(row.difficulty, row.stage, 9);
        EXPECT_DOUBLE_EQ(first->refill_interval, row.refill);
        EXPECT_EQ(first->fast_refill_interval, 0.1);
        EXPECT_EQ(first->clear_interval, 0.01);
        EXPECT_DOUBLE_EQ(first->pull, row.pull);
        EXPECT_EQ(first->color_count, row.colors);
        EXPECT_EQ(first->bubbles_remaining, row.bubbles0);
        EXPECT_EQ(last->bubbles_remaining, row.bubbles9);
        EXPECT_EQ(first->stars_remaining, row.stars0);
        EXPECT_EQ(last->stars_remaining, row.stars9);
        EXPECT_TRUE(PoolIsConsistent(*last)) << "every star is on a ball in play";
    }
}

TEST(LevelGeneration, TurnSpeedFollowsSpeedAndDirection)
{
    const struct
    {
        // Speeds above 2 give the same turn as 2, and direction 1 only flips the sign.
        int speed, direction;
        double turn;
    } cases[]
        = { { 0, 0, 0.25 }, { 1, 0, 0.5 }, { 2, 0, 1.0 }, { 7, 0, 1.0 }, { 1, 1, -0.5 }, { 0, 1, -0.25 } };
    for (const auto& c : cases)
    {
        TestLevel generated(0, 0, 0, 1, c.speed, c.direction);
        EXPECT_EQ(generated->turn_speed, c.turn) << "speed " << c.speed << " direction " << c.direction;
    }
}

// Colours, links and stars on every layout, for the fewest and the most colours.
TEST(LevelGeneration, ColoursLinksAndStarsFollowTheGrid)
{
    for (int difficulty : { 0, 2 })
    {
        for (unsigned int level = 0; level < 10; level++)
        {
            SCOPED_TRACE(::testing::Message() << "difficulty " << difficulty << " level " << level);
            // Stage 3 gives 7 colours on difficulty 0 and 11 on difficulty 2. The seed changes
            // with the level, so the rules are tried on varied draws.
            TestLevel generated(difficulty, 3, level, int(level) + 17);
            GameState& state = *generated;
            unsigned int stars = 0;
            for (unsigned int i = 0; i < state.ball_count; i++)
            {
                const GameState::Ball* ball = state.balls[i];
                ASSERT_TRUE(ball->fixed && ball->landed);
                if (ball->world)
                {
                    EXPECT_EQ(ball->color, 0);
                    EXPECT_FALSE(ball->has_star);
                }
                else
                {
                    EXPECT_GE(ball->color, 1);
                    EXPECT_LE(ball->color, state.color_count);
                }
                stars += ball->has_star ? 1 : 0;

                // Links are exactly the grid's hexagonal neighbours, both ways.
                std::vector<const GameState::Ball*> near;
                for (unsigned int j = 0; j < state.ball_count; j++)
                {
                    const GameState::Ball* other = state.balls[j];
                    const double dx = other->position.x - ball->position.x,
                                 dy = other->position.y - ball->position.y;
                    // The limit is 0.04004 squared, a little over the grid spacing of 0.04, so
                    // rounding cannot drop a neighbour while the next ring, about 0.069 away,
                    // stays out. The ball itself is at distance 0 and must be excluded by pointer.
                    if (other != ball && dx * dx + dy * dy < 0.0016032016)
                        near.push_back(other);
                }
                std::vector<const GameState::Ball*> linked(
                    ball->neighbors, ball->neighbors + ball->neighbor_count);
                // The order of the links is no part of the rule, so both lists are sorted before
                // they are compared.
                std::sort(near.begin(), near.end());
                std::sort(linked.begin(), linked.end());
                ASSERT_EQ(linked, near);
                for (const GameState::Ball* n : linked)
                {
                    // Exactly one link back also rules out duplicates, which a plain search would
                    // miss.
                    EXPECT_TRUE(std::count(n->neighbors, n->neighbors + n->neighbor_count, ball) == 1);
                    // World balls all have colour 0 and touch each other, so the rule that
                    // neighbours differ in colour leaves them out.
                    if (!ball->world && !n->world)
                    {
                        EXPECT_NE(n->color, ball->color);
                    }
                }
                // Interior: all six grid neighbours lie inside the disc.
                const double r
                    = std::sqrt(ball->position.x * ball->position.x + ball->position.y * ball->position.y);
                // A neighbour lies at most 0.04 further out, so it is still on the disc. On level
                // 0 the radius is 0.16, and balls closer to the centre than 0.1199 must have all
                // six.
                if (r + 0.0401 < (level + 4) * 0.04)
                {
                    EXPECT_EQ(ball->neighbor_count, 6u)
                        << "interior ball at " << ball->position.x << ", " << ball->position.y;
                }
            }
            EXPECT_EQ(stars, state.stars_remaining);
            // Integer division rounds down: difficulty 2 on level 9 gives 3 * 595 / 20 = 89.
            EXPECT_EQ(state.stars_remaining, (unsigned(difficulty) + 1) * state.ball_count / 20);
            EXPECT_TRUE(state.collisions->begin() == state.collisions->end())
                << "linked neighbours are excluded";
        }
    }
}

TEST(LevelGeneration, TheSameSeedBuildsTheSameLevel)
{
    auto fingerprint = [](GameState& state)
    {
        std::vector<double> values;
        for (unsigned int i = 0; i < state.ball_count; i++)
        {
            const GameState::Ball* ball = state.balls[i];
            values.insert(values.end(),
                { ball->position.x, ball->position.y, double(ball->color), double(ball->has_star),
                    double(ball->neighbor_count) });
            // Neighbour pointers become indexes into the level's own storage; raw addresses would
            // differ between two equal levels. Link order counts here, unlike in the grid test.
            for (unsigned int j = 0; j < ball->neighbor_count; j++)
                values.push_back(double(ball->neighbors[j] - state.ball_storage));
        }
        return values;
    };
    TestLevel a(1, 2, 6, 4242), b(1, 2, 6, 4242), c(1, 2, 6, 4243);
    EXPECT_EQ(fingerprint(*a), fingerprint(*b));
    EXPECT_NE(fingerprint(*a), fingerprint(*c));
    // The generators must also end in the same place, so that later draws stay in step too.
    EXPECT_EQ(a.random.mSeed, b.random.mSeed);
    EXPECT_EQ(a.random.mPosition, b.random.mPosition);
}

// The tutorial points at bubbles of this level: a blue one to burst and one that holds a star.
TEST(LevelGeneration, TutorialSeedGivesItsBlueBubbleAndStar)
{
    // Adding, removing or reordering random draws during generation can give seed 107 another
    // level, and the tutorial would then point at the wrong bubbles.
    TestLevel tutorial(0, 0, 0, 107);
    EXPECT_EQ(tutorial->ball_count, 55u);
    EXPECT_EQ(tutorial->color_count, 5u);
    EXPECT_EQ(tutorial->stars_remaining, 2u);
    EXPECT_EQ(tutorial->bubbles_remaining, 220u);
    EXPECT_EQ(tutorial->turn_speed, 0.25);
    const GameState::Ball* blue = FindBallAt(*tutorial, 0.12037747500000001, 0.0695);
    ASSERT_NE(blue, nullptr);
    // Colour 3 is the blue that the tutorial asks for.
    EXPECT_EQ(blue->color, 3);
    const GameState::Ball* star = FindBallAt(*tutorial, 0.04, -0.139);
    ASSERT_NE(star, nullptr);
    EXPECT_TRUE(star->has_star);
}

TEST(LevelGeneration, StartsPlayingWithTheViewEasingIn)
{
    // The outermost ball straight up: 4 rows high on level 0, 14 on level 9 (row 15 is odd, so its
    // balls sit 0.02 to the side and fall just outside the disc).
    const struct
    {
        unsigned int level, rows;
    } cases[] = { { 0, 4 }, { 9, 14 } };
    for (const auto& c : cases)
    {
        TestLevel generated(2, 1, c.level);
        EXPECT_EQ(generated->state, 0u);
        // The view starts 0.2 beyond its target, which leaves a distance to ease through.
        EXPECT_DOUBLE_EQ(generated->dropper_distance - generated->dropper_target, 0.2);
        EXPECT_GE(generated->dropper_target, 0.1);
        // Row and column 32 are the middle of the grid, so the target is the height of the topmost
        // ball plus a margin of 0.05.
        EXPECT_DOUBLE_EQ(generated->dropper_target, GridPoint(32 + int(c.rows), 32).y + 0.05);
        EXPECT_EQ(generated->dropper_angle, 0.0);
        EXPECT_EQ(generated->dropper_count, 0u);
        EXPECT_EQ(generated->burst_count + generated->freed_star_count, 0u);
    }
}
