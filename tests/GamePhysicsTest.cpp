/*
 * Checks the ball physics of a level: collisions, snapping to the grid, bursting groups, releasing
 * loosened balls, freeing stars and the bookkeeping of the ball pool. Tests on the Board fixture
 * clear a level down to its seven world balls, place a few balls by hand, then either call a
 * physics function directly or run GameLogicRunLogic for one or more steps. The plain Physics
 * tests use a whole generated level instead. Results are read from the shared GameState: the ball
 * pointers stay readable after a ball is destroyed, and an index at or above ball_count marks it
 * as gone.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "CoreTestSupport.h"

namespace
{
// Only the world is left, in tutorial mode so no refill or state change interferes.
struct Board : ::testing::Test
{
    TestLevel level { 0, 0, 0 };
    // Refers into level, so level has to be declared first: members are initialised in declaration
    // order.
    GameState& state = *level;
    void SetUp() override
    {
        ClearToWorld(state);
        state.state = kLevelTutorial;
    }
    // Tests that judge a ball where it was placed pass a tiny step, so that motion hardly alters
    // the position before the check.
    void Frame(double seconds = 1.0 / 60) { GameLogicRunLogic(state, level.random, seconds); }
};

// Reads one direction of the link, from a's own list, so the order of the arguments matters: a
// full ball can be listed by a neighbour it does not list itself. A ball with no neighbours gives
// false.
bool Linked(const GameState::Ball* a, const GameState::Ball* b)
{
    for (unsigned int j = 0; j < a->neighbor_count; j++)
        if (a->neighbors[j] == b)
            return true;
    return false;
}
} // namespace

TEST_F(Board, LooseLinkedBallsExchangeHeadOnAndBounceOffFixedOnes)
{
    GameState::Ball* left = AddBall(state, CPoint(0.5, 0.5), 1, false);
    // The centres are 0.0399 apart, just near enough for AddBall to link them. The collision pass
    // needs that link, hence the assertion before any velocity is set.
    GameState::Ball* right = AddBall(state, CPoint(0.5399, 0.5), 2, false);
    ASSERT_TRUE(Linked(left, right));
    left->velocity = CVector(0.1, 0);
    right->velocity = CVector(-0.1, 0);
    // The work list and the queued flags belong together: each ball put in the list is flagged by
    // the caller, and the pass clears the flag when it is done.
    GameState::Ball* list[4096] = { left, right };
    left->queued = right->queued = true;
    PropogateCollisions(state, list, 2);
    EXPECT_NEAR(left->velocity.x, -0.1, 1e-12);
    EXPECT_NEAR(right->velocity.x, 0.1, 1e-12);
    EXPECT_NEAR(left->velocity.y, 0, 1e-12);
    EXPECT_FALSE(left->queued || right->queued);

    GameState::Ball* wall = AddBall(state, CPoint(-0.5, -0.5), 3, true);
    GameState::Ball* ball = AddBall(state, CPoint(-0.5, -0.4601), 4, false);
    ASSERT_TRUE(Linked(ball, wall));
    ball->velocity = CVector(0, -0.1);
    // The array is reused with a count of 1, so the old entry for the right ball is not part of
    // the starting work.
    list[0] = ball;
    ball->queued = true;
    PropogateCollisions(state, list, 1);
    EXPECT_NEAR(ball->velocity.y, 0.02, 1e-12) << "restitution 0.2 against a fixed ball";
    EXPECT_NEAR(ball->velocity.x, 0, 1e-12);
    EXPECT_EQ(wall->velocity.y, 0.0);
}

TEST_F(Board, PropagationThroughATightClusterEnds)
{
    // Seven loose balls packed round a centre, all squeezed inward: the visit limits stop it.
    std::vector<GameState::Ball*> balls;
    // Ball 0 is the centre and balls 1 to 6 stand 60 degrees apart on a ring of radius 0.04, so
    // ring neighbours are 0.04 apart too.
    for (int k = 0; k < 7; k++)
    {
        const CPoint p = k == 0
            ? CPoint(0.6, 0.6)
            : CPoint(0.6 + 0.04 * std::cos(k * kTwoPi / 6), 0.6 + 0.04 * std::sin(k * kTwoPi / 6));
        balls.push_back(AddBall(state, p, uint8_t(k + 1), false));
    }
    GameState::Ball* list[4096];
    for (unsigned int i = 0; i < balls.size(); i++)
    {
        // Points each ball at the centre with a speed equal to its distance: 0.04 for the ring,
        // zero for the middle ball.
        balls[i]->velocity = CVector(0.6 - balls[i]->position.x, 0.6 - balls[i]->position.y);
        balls[i]->queued = true;
        list[i] = balls[i];
    }
    PropogateCollisions(state, list, unsigned(balls.size()));
    for (GameState::Ball* ball : balls)
    {
        EXPECT_FALSE(ball->queued);
        EXPECT_LE(ball->visits, 21u);
        EXPECT_TRUE(std::isfinite(ball->velocity.x) && std::isfinite(ball->velocity.y));
    }
}

// A loose ball at rest next to the centre-facing ball and one on either side snaps into the grid.
TEST_F(Board, ASupportedRestingBallSnapsToTheGridAndLinks)
{
    const struct
    {
        double offset;
        bool bothSides, settles;
    } cases[] = {
        { 0.004, true, true }, { 0.0, true, true }, { 0.011, true, false }, // too far from the grid point
        { 0.0, false, false }, // nothing on the clockwise side
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "offset " << c.offset << " both sides " << c.bothSides);
        ClearToWorld(state);
        // An earlier case may have ended with its ball still loose, so the count has to start
        // again along with the board.
        state.moving_count = 0;
        std::vector<GameState::Ball*> supports
            = { AddBall(state, GridPoint(32, 35), 1, true), AddBall(state, GridPoint(33, 35), 2, true) };
        if (c.bothSides)
            supports.push_back(AddBall(state, GridPoint(31, 35), 3, true));
        // Slightly off the grid point, linked to the supports as touching would have done.
        const CPoint grid = GridPoint(32, 36);
        // The factors 0.6 and 0.8 form a unit vector, so the ball lies exactly offset away from
        // the grid point: 0.004 gives a shift of (-0.0024, 0.0032).
        GameState::Ball* ball
            = AddBall(state, CPoint(grid.x - c.offset * 0.6, grid.y + c.offset * 0.8), 4, false, false);
        for (GameState::Ball* support : supports)
            JoinNeighboringBalls(state, ball, support);
        Frame(1e-4);
        EXPECT_EQ(ball->fixed, c.settles);
        if (!c.settles)
            continue;
        EXPECT_EQ(state.moving_count, 0u);
        // Column 36 is four steps out from column 32, where the world's centre lies, so a settled
        // ball sits at x = 0.1600016 and y = 0 whatever its starting offset.
        EXPECT_NEAR(ball->position.x, 4 * 0.0400004, 1e-15);
        EXPECT_EQ(ball->position.y, 0.0);
        EXPECT_EQ(ball->velocity.x, 0.0);
        EXPECT_EQ(ball->neighbor_count, unsigned(supports.size())) << "linked to every ball within 0.04004";
        EXPECT_TRUE(PoolIsConsistent(state));
    }
}

TEST_F(Board, ThreeOfAColourBurstAndReleaseWhatHungOnThem)
{
    GameState::Ball* a = AddBall(state, GridPoint(32, 34), 1, true);
    GameState::Ball* b = AddBall(state, GridPoint(32, 35), 1, true);
    GameState::Ball* above = AddBall(state, GridPoint(33, 35), 2, true);
    GameState::Ball* below = AddBall(state, GridPoint(31, 35), 3, true);
    GameState::Ball* outer = AddBall(state, GridPoint(32, 37), 4, true);
    const CPoint grid = GridPoint(32, 36);
    // About 0.0036 off the grid point, within the distance that still settles. Once fixed it
    // completes the group of three with a and b.
    GameState::Ball* c = AddBall(state, CPoint(grid.x + 0.003, grid.y - 0.002), 1, false);
    a->has_star = true;
    state.stars_remaining = 1;
    // Seven world balls plus the six placed here.
    ASSERT_EQ(state.ball_count, 13u);
    Frame();
    EXPECT_EQ(state.ball_count, 10u) << "the three blue balls popped";
    EXPECT_TRUE(state.play_pop);
    EXPECT_EQ(state.burst_count, 3u);
    EXPECT_EQ(state.bursts[0].color, 1);
    EXPECT_NEAR(state.bursts[0].position.x, 4 * 0.0400004, 1e-12) << "the settled ball pops first, in place";
    EXPECT_FALSE(a->index < state.ball_count || b->index < state.ball_count || c->index < state.ball_count);
    EXPECT_EQ(state.stars_remaining, 0u);
    EXPECT_TRUE(state.play_star);
    ASSERT_EQ(state.freed_star_count, 1u);
    // The star's ball lies on the positive x axis, so outward is +x and the whole speed of 0.08 is
    // in that component.
    EXPECT_NEAR(state.freed_stars[0].velocity.x, 0.08, 1e-12) << "the star leaves straight outward";
    EXPECT_NEAR(state.freed_stars[0].velocity.y, 0, 1e-12);
    // What was further out than the popped balls comes loose and falls in.
    EXPECT_FALSE(above->fixed || below->fixed || outer->fixed);
    EXPECT_EQ(state.moving_count, 3u);
    EXPECT_TRUE(PoolIsConsistent(state));
    const double before = std::hypot(outer->position.x, outer->position.y);
    // Allows up to 20 simulated seconds, so a ball that does not come to rest fails the next check
    // instead of hanging the test.
    for (int f = 0; f < 60 * 20 && state.moving_count > 0; f++)
        Frame();
    EXPECT_EQ(state.moving_count, 0u) << "the loose balls settle again";
    EXPECT_LT(std::hypot(outer->position.x, outer->position.y), before - 0.03);
    for (unsigned int i = 0; i < state.ball_count; i++)
    {
        if (state.balls[i]->world)
        {
            EXPECT_LT(std::hypot(state.balls[i]->position.x, state.balls[i]->position.y), 0.042);
        }
    }
    EXPECT_TRUE(PoolIsConsistent(state));
}

TEST_F(Board, APairDoesNotBurstAndLongChainsBurstOnlyThirtyTwo)
{
    // A pair: the settled ball and one neighbour of its colour.
    AddBall(state, GridPoint(33, 33), 2, true);
    AddBall(state, GridPoint(31, 33), 3, true);
    GameState::Ball* second = AddBall(state, GridPoint(32, 35), 1, true);
    GameState::Ball* first = AddBall(state, GridPoint(32, 34), 1, false);
    Frame();
    EXPECT_TRUE(first->fixed);
    EXPECT_FALSE(state.play_pop);
    // Seven world balls, two supports and the pair.
    EXPECT_EQ(state.ball_count, 11u);

    // A chain of 39 more: the group stops at 32 and the rest comes loose.
    DestroyBall(state, first);
    DestroyBall(state, second);
    std::vector<GameState::Ball*> chain;
    for (int col = 35; col < 35 + 39; col++)
        chain.push_back(AddBall(state, GridPoint(32, col), 1, true));
    GameState::Ball* settling = AddBall(state, GridPoint(32, 34), 1, false);
    // Taken after the settling ball is added: 7 world balls, 2 supports, 39 in the chain and 1
    // settling make 49, so 17 remain after the burst.
    const unsigned int count = state.ball_count;
    Frame();
    EXPECT_TRUE(state.play_pop);
    EXPECT_EQ(state.ball_count, count - 32);
    EXPECT_EQ(state.burst_count, 32u);
    EXPECT_GE(settling->index, state.ball_count);
    unsigned int left = 0;
    for (GameState::Ball* ball : chain)
        if (ball->index < state.ball_count)
        {
            left++;
            EXPECT_FALSE(ball->fixed) << "further out than the burst, so released";
        }
    // The settling ball uses one of the 32 places, so 31 of the 39 chain balls pop and 8 are left.
    EXPECT_EQ(left, 8u);
    EXPECT_TRUE(PoolIsConsistent(state));
}

TEST_F(Board, ABallOverlappingDeeplyPopsTheFasterOne)
{
    GameState::Ball* fixed = AddBall(state, CPoint(0.3, 0), 2, true);
    // Only 0.015 from the fixed ball's centre, far inside the 0.04 spacing of touching balls.
    GameState::Ball* fast = AddBall(state, CPoint(0.315, 0), 5, false, false);
    fast->velocity = CVector(0.05, 0.01);
    Frame();
    EXPECT_TRUE(state.play_pop);
    EXPECT_GE(fast->index, state.ball_count);
    EXPECT_LT(fixed->index, state.ball_count);
    EXPECT_EQ(state.moving_count, 0u);
    EXPECT_TRUE(PoolIsConsistent(state));

    // A ball that has stopped dead inside the world pops itself, never the world.
    state.play_pop = false;
    GameState::Ball* stuck = AddBall(state, CPoint(0.01, 0.002), 5, false, false);
    stuck->velocity = CVector(0, 0);
    // The step is a microsecond so that the ball is still practically at rest when the overlap is
    // judged. Speed then gives no clear choice between it and the world ball, and it must be the
    // loose one that goes.
    GameLogicRunLogic(state, level.random, 1e-6);
    EXPECT_GE(stuck->index, state.ball_count);
    unsigned int world = 0;
    for (unsigned int i = 0; i < state.ball_count; i++)
        world += state.balls[i]->world ? 1 : 0;
    EXPECT_EQ(world, 7u);
}

TEST(Physics, StarsAreFreedBeyondTheAnimationLimit)
{
    TestLevel level(2, 3, 9);
    GameState& state = *level;
    const unsigned int stars = state.stars_remaining;
    // Walks down from the end because each DestroyBall shrinks ball_count: the next lower index is
    // still a live ball.
    for (unsigned int freed = 0, i = state.ball_count; i-- > 0 && freed < 17;)
    {
        if (!state.balls[i]->has_star)
            continue;
        DestroyBall(state, state.balls[i]);
        freed++;
    }
    EXPECT_EQ(state.freed_star_count, 16u);
    // The seventeenth star gets no animation but is still counted off.
    EXPECT_EQ(state.stars_remaining, stars - 17);
    for (unsigned int i = 0; i < state.freed_star_count; i++)
    {
        const GameState::FreedStar& star = state.freed_stars[i];
        EXPECT_NEAR(std::hypot(star.velocity.x, star.velocity.y), 0.08, 1e-12);
        // A positive dot product of velocity and position means that the star moves away from the
        // world's centre.
        EXPECT_GT(star.velocity.x * star.position.x + star.velocity.y * star.position.y, 0) << "outward";
    }
    EXPECT_TRUE(PoolIsConsistent(state));
    // The animations run two seconds and are then dropped.
    state.state = kLevelTutorial;
    GameLogicRunLogic(state, level.random, 1.9);
    EXPECT_EQ(state.freed_star_count, 16u);
    // Brings the total to 2.1 seconds, past the end of the animations.
    GameLogicRunLogic(state, level.random, 0.2);
    EXPECT_EQ(state.freed_star_count, 0u);
}

TEST(Physics, ReleasingStopsAtFiveHundredLooseBallsAndNeverMovesTheWorld)
{
    TestLevel level(2, 3, 9);
    GameState& state = *level;
    GameState::Ball* inner = FindBallAt(state, 0.08, 0);
    ASSERT_NE(inner, nullptr);
    GameState::Ball* world = FindBallAt(state, 0.04, 0);
    ASSERT_TRUE(world != nullptr && world->world);
    // Tried before the inner ball, so that the count of 500 below also shows that this call
    // loosened nothing extra.
    ReleaseBall(state, world);
    EXPECT_TRUE(world->fixed);
    ReleaseBall(state, inner);
    EXPECT_EQ(state.moving_count, 500u);
    EXPECT_FALSE(inner->fixed);
    EXPECT_TRUE(PoolIsConsistent(state));
    for (unsigned int i = 0; i < state.ball_count; i++)
    {
        if (state.balls[i]->world)
        {
            EXPECT_TRUE(state.balls[i]->fixed);
        }
    }
}

TEST(Physics, DestroyingKeepsThePoolAPermutationAndUnlinks)
{
    TestLevel level(0, 0, 4);
    GameState& state = *level;
    CRandom pick(3);
    // World balls are skipped and another is drawn. With more than seven balls alive at least one
    // is not world, so the loop can go on to the end.
    while (state.ball_count > 7)
    {
        GameState::Ball* ball = state.balls[pick.Get(int(state.ball_count))];
        if (ball->world)
            continue;
        DestroyBall(state, ball);
        ASSERT_EQ(ball->neighbor_count, 0u);
        ASSERT_TRUE(PoolIsConsistent(state));
        // A destroyed ball must also leave collision detection, or others could still hit an
        // unused pool slot.
        ASSERT_FALSE(state.collisions->IsObjectEnabled(ball->collision_id));
    }
}

// A seventh ball squeezed against a ball that already has six links lists it one way only; when
// that ball goes, the one-way link must go with it.
TEST_F(Board, ALinkThatOnlyOneSideHoldsDiesWithTheBall)
{
    const CPoint centre(0.5, 0.5);
    GameState::Ball* middle = AddBall(state, centre, 1, true);
    for (int k = 0; k < 6; k++)
        AddBall(state,
            CPoint(centre.x + 0.04 * std::cos(k * kTwoPi / 6), centre.y + 0.04 * std::sin(k * kTwoPi / 6)),
            uint8_t(2 + k % 2), true);
    ASSERT_EQ(middle->neighbor_count, 6u);
    GameState::Ball* squeezed
        = AddBall(state, CPoint(centre.x + 0.04 * std::cos(0.5), centre.y + 0.04 * std::sin(0.5)), 4, false);
    ASSERT_TRUE(Linked(squeezed, middle));
    ASSERT_FALSE(Linked(middle, squeezed));
    // The middle ball's own list does not lead to the squeezed one, so a removal that followed
    // just that list would leave a link to a dead ball.
    DestroyBall(state, middle);
    EXPECT_FALSE(Linked(squeezed, middle));
    EXPECT_TRUE(PoolIsConsistent(state));
}
