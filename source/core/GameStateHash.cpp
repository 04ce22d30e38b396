#include "GameStateHash.h"

#include <cstddef>
#include <type_traits>

#include "GameLogic.h"

// Each record the hash reads has one list of all its fields, in the order they are folded in:
// HASHED(field, how) folds the field in with `how`, SKIPPED(field) leaves it out for the reason
// written beside it. The same list drives the hash and a compile-time check that the record has no
// field the list does not name, so a field added to the record fails the build until it is listed.
// The order and the choice of fields are those of the first fingerprints taken, which stay pinned.

#define OV_GAME_STATE_FIELDS(HASHED, SKIPPED)                                                                \
    HASHED(state, Value)                                                                                     \
    HASHED(ball_count, Value)                                                                                \
    HASHED(moving_count, Value)                                                                              \
    HASHED(stars_remaining, Value)                                                                           \
    HASHED(bubbles_remaining, Value)                                                                         \
    HASHED(dropper_angle, Value)                                                                             \
    HASHED(dropper_distance, Value)                                                                          \
    HASHED(dropper_target, Value)                                                                            \
    HASHED(refill_timer, Value)                                                                              \
    HASHED(clear_timer, Value)                                                                               \
    HASHED(clear_interval, Value)                                                                            \
    HASHED(dropper_count, Value)                                                                             \
    HASHED(dropper_queue, DropperQueue)                                                                      \
    HASHED(balls, Pool) /* the balls in play in pool order, with their storage records */                    \
    HASHED(burst_count, Value)                                                                               \
    HASHED(bursts, Bursts)                                                                                   \
    HASHED(freed_star_count, Value)                                                                          \
    HASHED(play_bounce, Value)                                                                               \
    HASHED(play_fire, Value)                                                                                 \
    HASHED(play_pop, Value)                                                                                  \
    HASHED(play_star, Value)                                                                                 \
    SKIPPED(ball_storage) /* folded in through `balls` */                                                    \
    SKIPPED(groups_burst) /* a count for the statistics; the bursts themselves show in the balls */          \
    SKIPPED(freed_stars) /* an animation only; their number is folded in */                                  \
    /* Fixed when the level is built from its settings; a wrong value shows in what it drives. */            \
    SKIPPED(refill_interval)                                                                                 \
    SKIPPED(fast_refill_interval)                                                                            \
    SKIPPED(color_count)                                                                                     \
    SKIPPED(pull)                                                                                            \
    SKIPPED(turn_speed)                                                                                      \
    /* The player's input, written between steps; what it does shows in the dropper. */                      \
    SKIPPED(mouse_motion)                                                                                    \
    SKIPPED(left_held)                                                                                       \
    SKIPPED(right_held)                                                                                      \
    SKIPPED(fire_requested)                                                                                  \
    /* Clocks that decide no frame but the one that ends the level, whose state code is folded in. */        \
    SKIPPED(out_of_bubbles_time)                                                                             \
    SKIPPED(elapsed_time)                                                                                    \
    /* The display's pictures and sounds, the broadphase (rebuilt from the balls) and scratch memory. */     \
    SKIPPED(bubble_bitmap)                                                                                   \
    SKIPPED(bubble_texture)                                                                                  \
    SKIPPED(star_bitmap)                                                                                     \
    SKIPPED(star_texture)                                                                                    \
    SKIPPED(background_bitmap)                                                                               \
    SKIPPED(background_texture)                                                                              \
    SKIPPED(center_bitmap)                                                                                   \
    SKIPPED(center_texture)                                                                                  \
    SKIPPED(dispenser_bitmap)                                                                                \
    SKIPPED(dispenser_texture)                                                                               \
    SKIPPED(numbers_bitmap)                                                                                  \
    SKIPPED(numbers_texture)                                                                                 \
    SKIPPED(symbols_bitmap)                                                                                  \
    SKIPPED(symbols_texture)                                                                                 \
    SKIPPED(bounce_sound)                                                                                    \
    SKIPPED(fire_sound)                                                                                      \
    SKIPPED(pop_sound)                                                                                       \
    SKIPPED(star_sound)                                                                                      \
    SKIPPED(collisions)                                                                                      \
    SKIPPED(propagation_scratch)

// A ball in play; its storage slot goes in first.
#define OV_BALL_FIELDS(HASHED, SKIPPED)                                                                      \
    HASHED(position, Value)                                                                                  \
    HASHED(velocity, Value)                                                                                  \
    HASHED(fixed, Value)                                                                                     \
    HASHED(world, Value)                                                                                     \
    HASHED(has_star, Value)                                                                                  \
    HASHED(queued, Value)                                                                                    \
    HASHED(landed, Value)                                                                                    \
    HASHED(support_ccw, Value)                                                                               \
    HASHED(support_cw, Value)                                                                                \
    HASHED(support_inward, ValueThenZero)                                                                    \
    HASHED(color, Value)                                                                                     \
    HASHED(neighbor_count, Value)                                                                            \
    HASHED(neighbors, Links)                                                                                 \
    SKIPPED(index) /* the ball's place in the pool, which the walk follows */                                \
    SKIPPED(collision_id) /* always the storage slot */                                                      \
    SKIPPED(visits) /* the propagation's working count */

// A bubble in the dropper.
#define OV_QUEUED_BALL_FIELDS(HASHED, SKIPPED)                                                               \
    HASHED(position, Value)                                                                                  \
    HASHED(color, Value)                                                                                     \
    SKIPPED(speed) /* shows in the next step's position */

// A pop animation.
#define OV_POPPED_BALL_FIELDS(HASHED, SKIPPED)                                                               \
    HASHED(position, Value)                                                                                  \
    HASHED(progress, Value)                                                                                  \
    SKIPPED(color) /* the ball's colour, folded in while it was in play */

#define OV_FOLD(field, how) how(fold, owner, owner.field);
#define OV_LEAVE_OUT(field)

namespace
{
typedef GameState::Ball Ball;

struct Fold
{
    const GameState& state; // the level, whose storage gives balls their slots
    uint64_t value;

    // FNV-1a byte by byte, so folding two values in turn is folding their bytes as one block.
    void Bytes(const void* data, size_t size)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; i++)
            value = (value ^ bytes[i]) * 1099511628211ull;
    }
    template <typename T> void Add(const T& v) { Bytes(&v, sizeof v); }
    uint32_t Slot(const Ball* ball) const { return uint32_t(ball - state.ball_storage); }
};

// Each way of folding a field takes the record that holds it and the field.

template <typename Owner, typename T> void Value(Fold& fold, const Owner&, const T& field)
{
    fold.Add(field);
}

// The ball's flags were folded as one block of nine bytes, the last always zero; the zero stays so
// that fingerprints keep their values.
void ValueThenZero(Fold& fold, const Ball&, const bool& flag)
{
    fold.Add(flag);
    fold.Add(false);
}

// Linked neighbours as storage slots, which do not depend on where the level lives in memory.
void Links(Fold& fold, const Ball& ball, const decltype(Ball::neighbors)& neighbors)
{
    for (unsigned int j = 0; j < ball.neighbor_count; j++)
        fold.Add(fold.Slot(neighbors[j]));
}

void DropperQueue(Fold& fold, const GameState& state, const decltype(GameState::dropper_queue)& queue)
{
    for (unsigned int i = 0; i < state.dropper_count; i++)
    {
        const GameState::QueuedBall& owner = queue[i];
        OV_QUEUED_BALL_FIELDS(OV_FOLD, OV_LEAVE_OUT)
    }
}

void Pool(Fold& fold, const GameState& state, const decltype(GameState::balls)& balls)
{
    for (unsigned int i = 0; i < state.ball_count; i++)
    {
        const Ball& owner = *balls[i];
        fold.Add(fold.Slot(&owner));
        OV_BALL_FIELDS(OV_FOLD, OV_LEAVE_OUT)
    }
}

void Bursts(Fold& fold, const GameState& state, const decltype(GameState::bursts)& bursts)
{
    for (unsigned int i = 0; i < state.burst_count; i++)
    {
        const GameState::PoppedBall& owner = bursts[i];
        OV_POPPED_BALL_FIELDS(OV_FOLD, OV_LEAVE_OUT)
    }
}

// A plain record takes one initialiser for each of its fields and no more; so a record that takes
// exactly as many as its list has entries has no field the list leaves unnamed.
#define OV_BRACE_HASHED(field, how) {},
#define OV_BRACE_SKIPPED(field) {},
#define OV_CHECK_FIELD_LIST(Record, LIST, Takes, TakesMore)                                                  \
    template <typename T, typename = void> struct Takes : std::false_type                                    \
    {                                                                                                        \
    };                                                                                                       \
    template <typename T>                                                                                    \
    struct Takes<T, std::void_t<decltype(T { LIST(OV_BRACE_HASHED, OV_BRACE_SKIPPED) })>> : std::true_type   \
    {                                                                                                        \
    };                                                                                                       \
    template <typename T, typename = void> struct TakesMore : std::false_type                                \
    {                                                                                                        \
    };                                                                                                       \
    template <typename T>                                                                                    \
    struct TakesMore<T, std::void_t<decltype(T { LIST(OV_BRACE_HASHED, OV_BRACE_SKIPPED) {} })>>             \
        : std::true_type                                                                                     \
    {                                                                                                        \
    };                                                                                                       \
    static_assert(Takes<Record>::value,                                                                      \
        #Record " takes fewer initialisers than " #LIST " names: a field is listed twice, or the record "    \
                "is no longer a plain record");                                                              \
    static_assert(!TakesMore<Record>::value,                                                                 \
        #Record " has a field that " #LIST " in GameStateHash.cpp does not name: add it there, folded in "   \
                "or left out with the reason")

OV_CHECK_FIELD_LIST(GameState, OV_GAME_STATE_FIELDS, GameStateTakes, GameStateTakesMore);
OV_CHECK_FIELD_LIST(GameState::Ball, OV_BALL_FIELDS, BallTakes, BallTakesMore);
OV_CHECK_FIELD_LIST(GameState::QueuedBall, OV_QUEUED_BALL_FIELDS, QueuedBallTakes, QueuedBallTakesMore);
OV_CHECK_FIELD_LIST(GameState::PoppedBall, OV_POPPED_BALL_FIELDS, PoppedBallTakes, PoppedBallTakesMore);
} // namespace

uint64_t GameStateHash(const GameState& state, uint64_t hash)
{
    Fold fold { state, hash };
    const GameState& owner = state;
    OV_GAME_STATE_FIELDS(OV_FOLD, OV_LEAVE_OUT)
    return fold.value;
}
