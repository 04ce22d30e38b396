// The stage-won screen: fireworks over the stage picture and "completed".
#pragma once

#include <cstdint>

struct Bitmap;
struct Texture;
struct GameConfig;
class CRandom;

struct WonStageMenuState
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

    Bitmap* bubble_bitmap;
    Texture* bubble_texture;
    Bitmap* star_bitmap;
    Texture* star_texture;
    Bitmap* stage_bitmap;
    Texture* stage_texture;
    Bitmap* completed_bitmap;
    Texture* completed_texture;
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

// Runs the fireworks until the show is over or the player dismisses it.
void GameRunStageWonMenu(GameConfig& config);

// One logic step of dt seconds.
void MenuRunLogic(WonStageMenuState& state, CRandom& random, double dt);

// The length of the show's logic step: its velocities are displacements per step.
extern const double kStageWonStep;

// Advances the show by a frame's time in whole steps of kStageWonStep, carrying the rest to the next
// frame, so that the show looks the same at any frame rate.
void MenuAdvance(WonStageMenuState& state, CRandom& random, double frameSeconds);

// Adds up to count sparks of colour bursting outward from the rocket at the given speed.
void LaunchFirework(WonStageMenuState& state, CRandom& random, const WonStageMenuState::Physics& rocket,
    unsigned count, double speed, const double* color);

// Loads the four pictures of the show for the stage and makes their textures.
void StageWonLoadImages(WonStageMenuState& state, uint32_t stage);

// Frees the textures and pictures, each texture before its picture.
void StageWonFreeImages(WonStageMenuState& state);

// Draws one frame of the show.
void StageWonDrawFrame(WonStageMenuState& state);

namespace StageWonMenu
{
// The six firework colours (the bubble colours are kBallColors, drawn by the level display).
extern const double kFireworkColors[6][3];

// Input handler of the screen: ends it on quit, mouse release or release of a dismiss key.
void MenuEventHandler(void* state, unsigned code, void* payload);
}
