// A level in play: its state, its generation and its simulation.
#pragma once

#include <cstdint>

#include "KestrelCollisions.h"
#include "KestrelUtility.h"
#include "ui/Geometry.h"

class CRandom;
struct GameConfig;
struct Bitmap;
struct Texture;
class CSoundData;

// Half-size of a ball's collision box; balls closer than twice this are linked as neighbours.
const double kBallTouchingRadius = 0.02002;
// Generated balls strictly within this distance of the origin form the world.
const double kCenterRadius = 0.042;

// Codes of GameState::state. A level has ended once its code is kLevelEnded or more.
enum : uint32_t
{
    kLevelPlaying = 0,
    kLevelClearing = 1, // every star is free; the rest pop one by one
    kLevelOutOfBubbles = 2, // waiting for loose balls to come to rest
    kLevelTutorial = 3, // drops only, no refills and no transitions
    kLevelEnded = 4,
    kLevelQuit = 5, // abandoned from the pause menu
    kLevelLost = 6,
    kLevelWon = 7,
};

// Types of a level's GameEvent, in the order they are offered at equal times.
enum : uint32_t
{
    kGameEventNone = 0,
    kGameEventRefill = 1, // a bubble enters the dropper
    kGameEventDrop = 2, // the front bubble is released
    kGameEventTouch = 3, // two balls come into contact
    kGameEventOverlap = 4, // two balls overlap deeply; the faster one pops
    kGameEventClearingPop = 5, // one ball pops while clearing
};

// The complete state of one level; zero-filled by its owner before GameLogicInitState.
struct GameState
{
    struct Ball
    {
        CPoint position;
        CVector velocity; // world units per second, 0 while fixed
        uint32_t index; // slot in `balls`; balls[index] is this ball
        uint32_t collision_id; // broadphase object, equal to the storage index
        uint32_t visits; // visits in the last propagation that reached this ball
        bool fixed; // part of the rigid structure
        bool world; // one of the seven centre balls
        bool has_star;
        bool queued; // in the propagation work list
        bool landed; // has touched another ball since it was dropped
        uint8_t color; // 0 for the world, otherwise 1..12
        bool support_ccw;
        bool support_cw;
        bool support_inward;
        uint32_t neighbor_count;
        Ball* neighbors[6];
    };

    struct QueuedBall
    {
        double position; // 0 at the tube's entry, 1 at the nozzle
        double speed; // progress per second
        uint8_t color;
    };

    struct PoppedBall
    {
        CPoint position;
        uint8_t color;
        double progress; // 0 to 1 over the animation
    };

    struct FreedStar
    {
        CPoint position;
        CVector velocity;
        double progress; // 0 to 1 over the animation
    };

    // Working memory of the velocity propagation; defined with the logic step.
    struct PropagationScratch;

    uint32_t state; // kLevelPlaying ... kLevelWon
    Bitmap* bubble_bitmap;
    Texture* bubble_texture;
    Bitmap* star_bitmap;
    Texture* star_texture;
    Bitmap* background_bitmap;
    Texture* background_texture;
    Bitmap* center_bitmap;
    Texture* center_texture;
    Bitmap* dispenser_bitmap;
    Texture* dispenser_texture;
    Bitmap* numbers_bitmap;
    Texture* numbers_texture;
    Bitmap* symbols_bitmap; // the bubble symbols, loaded only when that setting is on
    Texture* symbols_texture;
    CSoundData* bounce_sound;
    CSoundData* fire_sound;
    CSoundData* pop_sound;
    CSoundData* star_sound;
    double refill_interval; // seconds between refills while the dropper holds three or more
    double fast_refill_interval; // seconds between refills while it holds two or fewer
    double clear_interval; // seconds between pops while clearing
    uint32_t color_count; // colours 1..color_count are in play
    double pull; // speed factor of the level
    double turn_speed; // dropper turning factor; its sign is the direction
    double mouse_motion; // horizontal mouse pixels since the last logic step
    bool left_held;
    bool right_held;
    bool fire_requested;
    double dropper_angle; // turns, clockwise from straight up; never wrapped
    double dropper_distance; // distance of the view's focus from the centre
    double dropper_target; // distance dropper_distance eases toward
    double refill_timer;
    double clear_timer;
    double out_of_bubbles_time;
    double elapsed_time;
    uint32_t stars_remaining;
    uint32_t bubbles_remaining; // including those already in the dropper
    uint32_t ball_count; // balls[0 .. ball_count - 1] are in play
    uint32_t moving_count; // balls in play that are not fixed
    Ball* balls[4096];
    Ball ball_storage[4096];
    uint32_t dropper_count;
    QueuedBall dropper_queue[6]; // index 0 drops next
    uint32_t burst_count;
    PoppedBall bursts[64];
    uint32_t freed_star_count;
    FreedStar freed_stars[16];
    bool play_bounce;
    bool play_fire;
    bool play_pop;
    bool play_star;
    uint32_t groups_burst; // groups of three or more burst by the player so far, for the statistics
    CKestrelCollisions* collisions;
    // Kept last, after the fields the rest of the game reads: the propagation's working memory, owned
    // like the broadphase so that levels can be stepped side by side.
    PropagationScratch* propagation_scratch;
};

// Builds the level of `config` into a zero-filled `state`, drawing colours and stars from `random`.
void GameLogicInitState(GameState& state, CRandom& random, const GameConfig& config);
// Advances the level by `frameTime` seconds of input, motion, collisions and state changes.
void GameLogicRunLogic(GameState& state, CRandom& random, double frameTime);
// Destroys the broadphase and the propagation's memory, if any; the display frees its own resources.
void GameLogicFreeState(GameState& state);
// Gives the state propagation memory of its own (a copied state must not share its source's); the
// memory holds nothing that outlives a step, so fresh memory steps exactly as the source's would.
void GameLogicNewPropagationScratch(GameState& state);

// Links a and b as neighbours (each list only if it has room) and excludes the pair from the broadphase.
void JoinNeighboringBalls(GameState& state, GameState::Ball* a, GameState::Ball* b);
// Removes the link between a and b, if any, and lets the broadphase report them again.
void SplitNeighboringBalls(GameState& state, GameState::Ball* a, GameState::Ball* b);
// Sets dropper_target from the outermost settled or touched ball in the dropper's direction.
void SetDesiredHeight(GameState& state);

// Spreads impacts from the `count` listed loose balls through the contact graph; `list` has room for 4096.
void PropogateCollisions(GameState& state, GameState::Ball** list, unsigned count);
// Makes a fixed, non-world ball loose, and with it every neighbour further out (at most 500 loose).
void ReleaseBall(GameState& state, GameState::Ball* ball);
// Takes a ball out of play, freeing its star and keeping the pool a permutation.
void DestroyBall(GameState& state, GameState::Ball* ball);
