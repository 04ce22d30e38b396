// The stage-won screen's fireworks: rockets that climb, burst into sparks and fade, stepped at a
// fixed rate. Headless; the screen draws them over the stage picture.
#pragma once

#include <cstdint>

class CRandom;

// What the fireworks need of the screen's state; the screen's record adds its pictures to it.
struct WonStageMenuSimulation
{
    // Position and velocity of a particle; velocities are displacements per logic step.
    struct Physics
    {
        double x, y, vx, vy;
    };

    struct Rocket
    {
        Physics physics;
        double trail_timer; // seconds until the next trail spark
    };

    struct Spark
    {
        Physics physics;
        double age; // 0 at birth, removed at 1
        const double* color; // red, green, blue; null for a white trail spark
    };

    enum
    {
        kMaxRockets = 10,
        kMaxSparks = 2000
    };

    uint32_t rocket_count;
    Rocket rockets[kMaxRockets];
    uint32_t spark_count;
    Spark sparks[kMaxSparks];
    double stage_opacity;
    double completed_opacity;
    double time;
    double launch_timer;
    bool done;
    double step_remainder; // frame time not yet stepped, under one step
};

// Opacity of the stage picture over time: (time, opacity) breakpoints.
extern const double kStageOpacity[10];
// Opacity of the "completed" picture over time.
extern const double kCompletedOpacity[10];

// The length of the show's logic step: its velocities are displacements per step.
extern const double kStageWonStep;

// One logic step of dt seconds.
void MenuRunLogic(WonStageMenuSimulation& state, CRandom& random, double dt);

// Advances the show by a frame's time in whole steps of kStageWonStep, carrying the rest to the next
// frame, so that the show looks the same at any frame rate.
void MenuAdvance(WonStageMenuSimulation& state, CRandom& random, double frameSeconds);

// Adds up to count sparks of colour bursting outward from the rocket at the given speed.
void LaunchFirework(WonStageMenuSimulation& state, CRandom& random,
    const WonStageMenuSimulation::Physics& rocket, unsigned count, double speed, const double* color);

namespace StageWonMenu
{
// The six firework colours (the bubble colours are kBallColors, drawn by the level display).
extern const double kFireworkColors[6][3];
}
