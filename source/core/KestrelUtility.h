// Event helpers shared by the simulations of the level and the level-won screen.
#pragma once

#include <cstdint>

#include "ui/Geometry.h"

// The earliest pending event of a simulation sub-step.
struct GameEvent
{
    uint32_t type; // 0: nothing happens before `time`
    double time; // seconds from the start of the sub-step
    uint32_t ball_a;
    uint32_t ball_b;
};

// Replaces `event` with (type, max(0, time), a, b) when `time` is strictly earlier than its time.
void UpdateGameEvent(GameEvent& event, unsigned type, double time, unsigned a, unsigned b);

// Seconds until two points at this relative position and velocity come within sqrt(contactDistance2);
// +infinity if they never do or are already closer.
double GetCollisionTime(
    const CVector& relativePosition, const CVector& relativeVelocity, double contactDistance2);

// The same for two moving points, relative to B.
double GetCollisionTime(const CPoint& positionA, const CVector& velocityA, const CPoint& positionB,
    const CVector& velocityB, double contactDistance2);
