// The level-won screen's rain: bubbles that fall round the pegs of the stage picture and heap up,
// with a small physics of their own over the broadphase. Headless; the screen draws it.
#pragma once

#include "ui/Geometry.h"

#include <cstdint>

struct GameConfig;
class CRandom;
class CKestrelCollisions;

// Half-size of a rain ball's collision box; the basis of its link distance.
const double kMenuBallTouchingRadius = 0.06733333333333333;
// Drawn and colliding radius of a rain ball.
const double kMenuBallRadius = 1.0 / 15.0;

// The pegs, (x, y, radius), that together fill the outline of the stage picture.
extern const double kWallPositions[13][3];

// What the rain needs of the screen's state; the screen's record adds its pictures to it.
struct WonLevelMenuSimulation
{
    struct Ball
    {
        CPoint position;
        CVector velocity;
        CVector smoothed_velocity; // running blend of the velocity, for the rest test
        uint8_t color; // 0 .. color_count - 1
        bool resting; // frozen for good
        uint32_t neighbor_count;
        Ball* neighbors[6];
        bool touching[3]; // left wall, right wall, floor
        const double* peg; // the kWallPositions entry it touches, or null
        uint32_t collision_id;
        bool queued;
        uint32_t visits;
    };

    enum
    {
        kMaxBalls = 512,
        kPegCount = 13
    };

    uint32_t stage;
    uint32_t level;
    uint32_t ball_count;
    Ball balls[kMaxBalls];
    uint32_t wall_ids[3];
    double screen_time;
    double spawn_timer;
    bool done;
    double x_extent;
    double y_extent;
    uint32_t level_time;
    uint32_t color_count;
    CKestrelCollisions* collisions;
};

// Fills a zero-filled state from the session and a window of (width, height) pixels and builds its
// broadphase with every ball, wall and peg; free it with LevelWonFreeState.
void LevelWonInitState(WonLevelMenuSimulation& state, const GameConfig& config, int width, int height);

// Destroys the broadphase of the state (the screen frees its pictures itself).
void LevelWonFreeState(WonLevelMenuSimulation& state);

// Advances the rain by frameTime seconds.
void MenuRunLogic(WonLevelMenuSimulation& state, CRandom& random, double frameTime);

// Spreads impacts from the listed balls through their contacts; list has room for 512 entries.
void PropogateCollisions(
    WonLevelMenuSimulation& state, WonLevelMenuSimulation::Ball** list, unsigned count, bool settle);
