// The stage-won fireworks, stepped at a fixed rate.
#include "StageWonSimulation.h"

#include "ui/Geometry.h"
#include "util/Random.h"

// Pairs of seconds and opacity: hidden until 4, rising to full at 6, held until 12 and gone at 14.
// The second table differs only in rising from 6 to 8.
const double kStageOpacity[10] = { 0, 0, 4, 0, 6, 1, 12, 1, 14, 0 };
const double kCompletedOpacity[10] = { 0, 0, 6, 0, 8, 1, 12, 1, 14, 0 };
const double kStageWonStep = 1.0 / 60;

namespace StageWonMenu
{
const double kFireworkColors[6][3] = {
    { 1, 0, 0 },
    { 0, 1, 0 },
    { 0, 0, 1 },
    { 1, 1, 0 },
    { 1, 0, 1 },
    { 0, 1, 1 },
};
}

namespace
{
const unsigned kSparkLimit = WonStageMenuSimulation::kMaxSparks;
const unsigned kRocketLimit = WonStageMenuSimulation::kMaxRockets;
// Rockets go up until this time; afterwards the show ends with the last spark.
const double kLaunchEnd = 18;

// One step of a particle: x by twice the velocity, y by the old plus the new vertical velocity.
void MoveParticle(WonStageMenuSimulation::Physics& p, double g)
{
    // Position moves twice in a step, so a vertical velocity of 0.009 lifts a particle by almost
    // 0.018.
    p.x += p.vx;
    p.y += p.vy;
    p.vy -= g;
    p.x += p.vx;
    p.y += p.vy;
}
}

// Each spark keeps the rocket's own velocity and gains a push between k and 2k in a random
// direction. Speed 0.75 gives k = 0.0015 and speed 1.5 gives 0.003, so a pair of calls makes an
// inner and an outer ring. The colour pointer is stored, not the colour, so it must outlive the
// sparks.
void LaunchFirework(WonStageMenuSimulation& state, CRandom& random,
    const WonStageMenuSimulation::Physics& rocket, unsigned count, double speed, const double* color)
{
    double k = speed * 0.002;
    for (unsigned i = 0; i < count; ++i)
    {
        // With the pool full the rest of the burst is dropped, and no random numbers are drawn for
        // it.
        if (state.spark_count >= kSparkLimit)
            continue;
        WonStageMenuSimulation::Spark& spark = state.sparks[state.spark_count++];
        spark.physics = rocket;
        spark.age = 0;
        spark.color = color;
        // The first draw becomes the y part and the second the x part; swapping them changes the
        // show a given seed produces.
        double a = random.GetFloat();
        double b = random.GetFloat();
        CVector d = CreateNormalizedVector(CVector { b - 0.5, a - 0.5 });
        double f = random.GetFloat() + 1;
        spark.physics.vx += f * k * d.x;
        spark.physics.vy += f * k * d.y;
    }
}

void MenuRunLogic(WonStageMenuSimulation& state, CRandom& random, double dt)
{
    state.time += dt;
    state.launch_timer -= dt;
    double g = 0.005 * dt;

    for (unsigned i = 0; i < state.rocket_count; ++i)
    {
        WonStageMenuSimulation::Rocket& rocket = state.rockets[i];
        MoveParticle(rocket.physics, g);
        rocket.trail_timer -= dt;
        // A step of 1/60 s against an interval of 0.02 s gives five trail sparks in six steps. The
        // timer is topped up even when the pool is full, or this loop would not end.
        while (rocket.trail_timer <= 0)
        {
            if (state.spark_count < kSparkLimit)
            {
                WonStageMenuSimulation::Spark& spark = state.sparks[state.spark_count++];
                spark.physics.x = rocket.physics.x;
                spark.physics.y = rocket.physics.y;
                double vx = (random.GetFloat() - 0.5) * 0.001 - rocket.physics.vx;
                double vy = (random.GetFloat() + 1) * -0.00125 - rocket.physics.vy;
                spark.physics.vx = vx;
                spark.physics.vy = vy;
                spark.age = 0;
                spark.color = nullptr;
            }
            rocket.trail_timer += 0.02;
        }
    }

    // Trail sparks born above already move and age in this step. Ageing by dt / 1.5 gives a spark
    // a life of 1.5 seconds.
    for (unsigned i = 0; i < state.spark_count; ++i)
    {
        MoveParticle(state.sparks[i].physics, g);
        state.sparks[i].age += dt / 1.5;
    }

    // Launches come after the movement, so a new rocket stays at its start until the next step. A
    // full rocket pool skips the launch but still uses up its 0.3 s.
    while (state.launch_timer <= 0 && state.time < kLaunchEnd)
    {
        if (state.rocket_count < kRocketLimit)
        {
            WonStageMenuSimulation::Rocket& rocket = state.rockets[state.rocket_count++];
            rocket.physics.x = 0;
            rocket.physics.y = -1;
            double vx = (random.GetFloat() - 0.5) * 0.004;
            double vy = random.GetFloat() * 0.003 + 0.009;
            rocket.physics.vx = vx;
            rocket.physics.vy = vy;
            rocket.trail_timer = 0;
        }
        state.launch_timer += 0.3;
    }

    for (unsigned i = 0; i < state.rocket_count;)
    {
        WonStageMenuSimulation::Rocket& rocket = state.rockets[i];
        // A rocket bursts at the top of its climb. Gravity takes 1/12000 off vy in a step, so a
        // start of 0.009 lasts 108 steps, or 1.8 seconds.
        if (rocket.physics.vy > 0)
        {
            ++i;
            continue;
        }
        double r = random.GetFloat();
        if (r < 0.7)
        {
            const double* c = StageWonMenu::kFireworkColors[random.Get(6)];
            LaunchFirework(state, random, rocket.physics, 75, 0.75, c);
            LaunchFirework(state, random, rocket.physics, 75, 1.5, c);
        }
        else
        {
            LaunchFirework(
                state, random, rocket.physics, 75, 0.75, StageWonMenu::kFireworkColors[random.Get(6)]);
            const double* c = StageWonMenu::kFireworkColors[random.Get(6)];
            LaunchFirework(state, random, rocket.physics, 75, 1.5, c);
        }
        state.rocket_count -= 1;
        // The last rocket fills the gap and i stays put so that it is examined too. This must
        // follow the bursts, which read the slot being overwritten.
        state.rockets[i] = state.rockets[state.rocket_count];
    }

    for (unsigned i = 0; i < state.spark_count;)
    {
        const WonStageMenuSimulation::Spark& spark = state.sparks[i];
        if (spark.age >= 1 || spark.physics.y < -1)
        {
            state.spark_count -= 1;
            state.sparks[i] = state.sparks[state.spark_count];
        }
        else
            ++i;
    }

    state.stage_opacity = PiecewiseLinear(kStageOpacity, 10, state.time);
    state.completed_opacity = PiecewiseLinear(kCompletedOpacity, 10, state.time);

    if (state.time > kLaunchEnd && state.rocket_count == 0 && state.spark_count == 0)
        state.done = true;
}

void MenuAdvance(WonStageMenuSimulation& state, CRandom& random, double frameSeconds)
{
    state.step_remainder += frameSeconds;
    // The tolerance keeps sums of short frames (five of 1/300 s) from falling a rounding short of a step.
    while (state.step_remainder >= kStageWonStep - 1e-9 && !state.done)
    {
        MenuRunLogic(state, random, kStageWonStep);
        state.step_remainder -= kStageWonStep;
    }
}
