// Small fixtures for the game-core tests: levels on the heap, hand-placed balls, invariants.
#pragma once

#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameConfig.h"
#include "GameLogic.h"
#include "util/Random.h"

// A generated level that frees its broadphase when it goes.
struct TestLevel
{
    std::unique_ptr<GameState> state;
    CRandom random;

    explicit TestLevel(int difficulty = 0, unsigned stage = 0, unsigned level = 0, int seed = 1,
        int speed = 0, int direction = 0)
        : state(new GameState())
        , random(seed)
    {
        GameConfig config;
        std::memset(&config, 0, sizeof config);
        config.difficulty = difficulty;
        config.stage = stage;
        config.level = level;
        config.speed = speed;
        config.direction = direction;
        GameLogicInitState(*state, random, config);
    }
    ~TestLevel() { GameLogicFreeState(*state); }
    GameState& operator*() { return *state; }
    GameState* operator->() { return state.get(); }
};

// The point of the level grid at (row, col), as the generator lays it out.
inline CPoint GridPoint(int row, int col)
{
    const double h = 0.04 * kSin60 * 1.00001;
    double x = (col - 32) * (0.04 * 1.00001);
    if (row % 2 != 0)
        x += 0.02;
    return CPoint(x, (row - 32) * h);
}

// The ball in play whose centre lies within 0.01 of (x, y), or null.
inline GameState::Ball* FindBallAt(GameState& state, double x, double y)
{
    for (unsigned int i = 0; i < state.ball_count; i++)
    {
        GameState::Ball* ball = state.balls[i];
        const double dx = ball->position.x - x, dy = ball->position.y - y;
        if (dx * dx + dy * dy < 0.0001)
            return ball;
    }
    return nullptr;
}

// Takes every non-world ball out of play, leaving the seven balls of the world.
inline void ClearToWorld(GameState& state)
{
    for (unsigned int i = state.ball_count; i-- > 0;)
        if (!state.balls[i]->world)
            DestroyBall(state, state.balls[i]);
    state.freed_star_count = 0;
    state.play_star = false;
}

// Puts a ball into play at `position`, linked (if asked) to every ball closer than the link distance.
inline GameState::Ball* AddBall(
    GameState& state, CPoint position, uint8_t color, bool fixed, bool link = true)
{
    GameState::Ball* ball = state.balls[state.ball_count++];
    ball->fixed = fixed;
    ball->world = false;
    ball->has_star = false;
    ball->landed = true;
    ball->support_ccw = ball->support_cw = ball->support_inward = false;
    ball->color = color;
    ball->position = position;
    ball->velocity = CVector(0, 0);
    state.collisions->SetObjectEnabled(ball->collision_id, true);
    state.collisions->SetObjectBounds(ball->collision_id, position, kBallTouchingRadius);
    if (!fixed)
        state.moving_count++;
    for (unsigned int i = 0; link && i + 1 < state.ball_count; i++)
    {
        GameState::Ball* other = state.balls[i];
        const double dx = other->position.x - position.x, dy = other->position.y - position.y;
        if (dx * dx + dy * dy < 0.0016032016)
            JoinNeighboringBalls(state, ball, other);
    }
    return ball;
}

// The pool is a permutation with matching indices, and the counters agree with the balls in play.
inline ::testing::AssertionResult PoolIsConsistent(const GameState& state)
{
    const long pool = long(std::size(state.balls));
    if (state.ball_count > pool)
        return ::testing::AssertionFailure() << "ball_count " << state.ball_count;
    std::vector<bool> seen(size_t(pool), false);
    unsigned int moving = 0, stars = 0;
    for (unsigned int i = 0; i < pool; i++)
    {
        const GameState::Ball* ball = state.balls[i];
        const long slot = ball - state.ball_storage;
        if (slot < 0 || slot >= pool || seen[size_t(slot)])
            return ::testing::AssertionFailure() << "slot " << i << " is not a distinct storage record";
        seen[size_t(slot)] = true;
        if (ball->index != i)
            return ::testing::AssertionFailure() << "slot " << i << " holds index " << ball->index;
        if (i >= state.ball_count)
            continue;
        if (!ball->fixed)
            moving++;
        if (ball->has_star)
            stars++;
        if (!std::isfinite(ball->position.x) || !std::isfinite(ball->position.y)
            || !std::isfinite(ball->velocity.x) || !std::isfinite(ball->velocity.y))
            return ::testing::AssertionFailure() << "ball " << i << " is not finite";
        if (ball->position.x * ball->position.x + ball->position.y * ball->position.y > 25)
            return ::testing::AssertionFailure() << "ball " << i << " left the play area";
        for (unsigned int j = 0; j < ball->neighbor_count; j++)
            if (ball->neighbors[j]->index >= state.ball_count)
                return ::testing::AssertionFailure() << "ball " << i << " is linked to a ball out of play";
    }
    if (moving != state.moving_count)
        return ::testing::AssertionFailure()
            << "moving_count " << state.moving_count << " but " << moving << " loose";
    if (stars != state.stars_remaining)
        return ::testing::AssertionFailure()
            << "stars_remaining " << state.stars_remaining << " but " << stars;
    return ::testing::AssertionSuccess();
}
