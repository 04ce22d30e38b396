#include "GameLogic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "GameConfig.h"
#include "util/Random.h"

namespace
{
typedef GameState::Ball Ball;

// One record for each place of the 64 by 64 setup grid. Storage slots are kept as uint16_t, so the
// size must stay below 0xffff, which CSettleGrid uses as its end mark.
const unsigned int kPoolSize = 4096;
// Distances are compared squared, which saves a square root: 0.0016 is 0.04 squared, so two balls
// touch when their centres are 0.04 apart.
const double kContactDistance2 = 0.0016;
// Centres closer than 0.02, half the contact distance, are too deep for a collision to resolve,
// and one of the two balls is popped instead.
const double kDeepOverlapDistance2 = 0.0004;
// The square of 0.04004, a little over the contact distance, so balls resting in the grid at
// 0.0400004 keep their links through small rounding shifts.
const double kLinkDistance2 = 0.0016032016;
// A ball counts as resting below a speed of 0.001.
const double kRestSpeed2 = 1e-6;
// A ball may be pulled at most 0.01, a quarter of the contact distance, to reach its grid place.
const double kSnapDistance2 = 0.0001;
// Slightly below zero, so that rounding noise between balls moving together is not taken for an
// approach and does not keep the propagation busy.
const double kApproachThreshold = -1e-16;
// Caps how many balls ReleaseBall sets loose. A dropped ball is not held back by it.
const unsigned int kMaxLooseBalls = 500;
const unsigned int kMaxGroup = 32;
const unsigned int kMaxBursts = 64;
const unsigned int kMaxFreedStars = 16;
// Distance from the nozzle's pivot to the nozzle, in the units of the dropper's view.
const double kNozzleOffset = 0.14393939393939395;

double Dot2(double ax, double ay, double bx, double by)
{
    return ax * bx + ay * by;
}

double Distance2(const CPoint& a, const CPoint& b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The same arithmetic as CreateNormalizedVector, inline for the propagation's inner loop.
CVector Normalized(double x, double y)
{
    // Keep this in step with CreateNormalizedVector, including the reciprocal multiply: dividing x
    // and y by the length instead can round differently.
    const double length = std::sqrt(x * x + y * y);
    if (length == 0)
        return CVector(0, 0);
    const double k = 1 / length;
    return CVector(k * x, k * y);
}

// Two doubles in one register where the target has them; plain pairs otherwise. Lanes2 holds the
// same bits as integers, as the lanes of a comparison come out.
typedef double Double2 __attribute__((vector_size(16), aligned(8)));
typedef long long Lanes2 __attribute__((vector_size(16), aligned(8)));

// Reads two adjacent doubles starting at the pointer, so x and y must lie next to each other in
// CPoint and CVector. The memcpy asks for no more alignment than a double has.
Double2 Load2(const double* pair)
{
    Double2 v;
    std::memcpy(&v, pair, sizeof v);
    return v;
}
} // namespace

// Working copy of the balls one propagation touches, in the order it meets them: per ball its
// motion, visit count and queue mark in one record, and its links, each with the neighbour's
// record, the offset to it and its unit direction (positions and links do not change during a
// call, so each is worked out once, when the ball is first visited). A record belongs to the call
// whose generation its stamp holds, so nothing is reset between calls and only the stamps need a
// value before the first.
struct GameState::PropagationScratch
{
    struct Link;
    struct alignas(64) Ball
    {
        Double2 velocity; // first, where the links to it point
        Double2 position;
        GameState::Ball* record;
        uint32_t visits;
        bool fixed;
        bool off_ring; // the record's `queued` turned round, as the appends want it
        Link* links; // its own
        const Link* links_end; // past its last link, once they are filled
    };
    // What a visit reads of one link, one cache line: the approach test the first 24 bytes, a
    // response the rest. The direction u is kept as lanes of its coordinates, (ux, ux) and (uy, uy),
    // so that a response works on the two balls side by side; the tangent is (uy, -ux).
    struct alignas(64) Link
    {
        Double2 offset; // ball position minus neighbour position
        Ball* ball; // the neighbour
        bool loose; // the neighbour is not fixed
        Double2 ux, uy;
    };
    uint32_t generation = 0;
    uint32_t stamp[kPoolSize] = {}; // by storage record
    Ball* copy[kPoolSize] = {}; // by storage record: its working copy below
    unsigned int used = 0;
    Ball balls[kPoolSize];
    Link links[kPoolSize][6];
    Ball* ring[kPoolSize];
};

namespace
{
typedef GameState::PropagationScratch PropagationScratch;

// The call's working copy of a record, taken on first sight. The broadphase object of a ball is
// its storage slot.
inline PropagationScratch::Ball& ScratchCopy(PropagationScratch& scratch, GameState::Ball* record)
{
    const unsigned int storage = record->collision_id;
    if (scratch.stamp[storage] == scratch.generation)
        return *scratch.copy[storage];
    const unsigned int k = scratch.used++;
    PropagationScratch::Ball& ball = scratch.balls[k];
    scratch.stamp[storage] = scratch.generation;
    scratch.copy[storage] = &ball;
    ball.velocity = Load2(&record->velocity.x);
    ball.position = Load2(&record->position.x);
    ball.record = record;
    ball.visits = 0;
    ball.fixed = record->fixed;
    ball.off_ring = !record->queued;
    ball.links = scratch.links[k];
    return ball;
}

double RowSpacing()
{
    // Three touching balls form an equilateral triangle of side 0.04, whose height is 0.04 * sin
    // 60, about 0.0346. The last factor spreads the rows a trace, so grid neighbours sit just
    // outside the contact distance.
    return 0.04 * kSin60 * 1.00001;
}

// A record is reused after its ball is destroyed, so the old flags must go. The neighbour list is
// not touched here: DestroyBall has already emptied it.
void ClearBallFlags(Ball* ball)
{
    ball->fixed = false;
    ball->world = false;
    ball->has_star = false;
    ball->support_ccw = false;
    ball->support_cw = false;
    ball->support_inward = false;
    ball->landed = false;
}

// Takes the next free record of the pool into play.
Ball* TakeBall(GameState& state)
{
    // The record at ball_count is the first one out of play. The caller checks beforehand that one
    // is left, as DropBall does.
    Ball* ball = state.balls[state.ball_count++];
    ClearBallFlags(ball);
    state.collisions->SetObjectEnabled(ball->collision_id, true);
    return ball;
}

void AddBurst(GameState& state, const Ball* ball)
{
    // When the list is full only the animation is dropped; the ball itself is still destroyed by
    // the caller.
    if (state.burst_count >= kMaxBursts)
        return;
    GameState::PoppedBall& burst = state.bursts[state.burst_count++];
    burst.position = ball->position;
    burst.color = ball->color;
    burst.progress = 0;
}

// Both lists are searched because a ball that already had six neighbours does not store a seventh,
// which leaves the link known to one side only.
bool IsLinked(const Ball* a, const Ball* b)
{
    for (unsigned int j = 0; j < a->neighbor_count; j++)
        if (a->neighbors[j] == b)
            return true;
    for (unsigned int j = 0; j < b->neighbor_count; j++)
        if (b->neighbors[j] == a)
            return true;
    return false;
}

// Unlinks a ball from everything its own list names.
void SplitAll(GameState& state, Ball* ball)
{
    // Each split moves the last entry into place 0 and shortens the list, so the loop ends after
    // as many turns as there were links.
    while (ball->neighbor_count > 0)
        SplitNeighboringBalls(state, ball, ball->neighbors[0]);
}

// Balls by cell, so a settling ball finds what it touches without scanning the whole pool. Built on
// the first settle of a pass; during a pass only settling balls move, and removed balls are skipped.
class CSettleGrid
{
public:
    CSettleGrid()
        : mBuilt(false)
    {
    }
    // The balls in play within the link distance of `ball`, highest pool slot first.
    unsigned int Touching(GameState& state, const Ball* ball, Ball** found)
    {
        // Built late because most passes settle nothing. `found` must have room for every ball in
        // play.
        if (!mBuilt)
            Build(state);
        unsigned int count = 0;
        bool far = false;
        const int cx = Cell(ball->position.x), cy = Cell(ball->position.y);
        for (int y = cy - 1; y <= cy + 1; y++)
        {
            for (int x = cx - 1; x <= cx + 1; x++)
            {
                // Cells off the grid share one list; a cell is a link distance wide, so nothing
                // beyond the neighbouring cells can be close enough.
                const bool inside = x >= 0 && x < kCells && y >= 0 && y < kCells;
                if (!inside && far)
                    continue;
                // Once one outside cell has been searched, the shared list is done; searching it
                // again would report the same balls twice.
                far = far || !inside;
                Collect(state, ball, inside ? y * kCells + x : kFar, found, count);
            }
        }
        // Cell order depends on position, so the sort fixes the order of joining. That matters
        // because a neighbour list takes only the first six.
        std::sort(found, found + count, [](const Ball* a, const Ball* b) { return a->index > b->index; });
        return count;
    }
    // Follows a ball that snapped to a new position.
    void Moved(const Ball* ball, const CPoint& from)
    {
        // Before the first Touching there is nothing to update: Build will read the new position
        // by itself.
        if (!mBuilt)
            return;
        const unsigned int slot = Slot(ball);
        const int before = CellOf(from);
        // Walks the pointers to the entries rather than the entries, so removing the head of a
        // list needs no special case.
        for (uint16_t* link = &mHead[before]; *link != kNone; link = &mNext[*link])
        {
            if (*link == slot)
            {
                *link = mNext[slot];
                break;
            }
        }
        const int after = CellOf(ball->position);
        mNext[slot] = mHead[after];
        mHead[after] = uint16_t(slot);
    }

private:
    static constexpr int kCells = 64;
    // One past the last real cell: the list for balls outside the grid, which is why mHead has an
    // extra entry.
    static constexpr int kFar = kCells * kCells;
    static constexpr uint16_t kNone = 0xffff;
    // 64 cells of 0.05 cover coordinates from -1.6 up to 1.6, with the origin at the lower edge of
    // cell 32.
    static constexpr double kCellSize = 0.05;

    static int Cell(double v)
    {
        // The floor keeps negative coordinates in order: -0.01 gives -1 + 32 = 31, and 0.12 gives
        // 2 + 32 = 34.
        const double c = std::floor(v / kCellSize) + kCells / 2;
        // Written as a negated test so that NaN is also sent off the grid. Positions outside come
        // back as -1 or 64, so a ball just past the edge still searches the edge cells beside it.
        if (!(c >= 0))
            return -1;
        return c >= kCells ? kCells : int(c);
    }
    static int CellOf(const CPoint& p)
    {
        const int x = Cell(p.x), y = Cell(p.y);
        return x >= 0 && x < kCells && y >= 0 && y < kCells ? y * kCells + x : kFar;
    }
    unsigned int Slot(const Ball* ball) const { return unsigned(ball - mStorage); }
    void Build(GameState& state)
    {
        mStorage = state.ball_storage;
        std::fill(mHead, mHead + kFar + 1, kNone);
        for (unsigned int i = 0; i < state.ball_count; i++)
        {
            const Ball* ball = state.balls[i];
            const unsigned int slot = Slot(ball);
            const int cell = CellOf(ball->position);
            // Pushes the ball on the front of its cell's list; mNext is indexed by storage slot,
            // so one array serves all lists.
            mNext[slot] = mHead[cell];
            mHead[cell] = uint16_t(slot);
        }
        mBuilt = true;
    }
    void Collect(GameState& state, const Ball* ball, int cell, Ball** found, unsigned int& count)
    {
        for (uint16_t slot = mHead[cell]; slot != kNone; slot = mNext[slot])
        {
            Ball* other = &state.ball_storage[slot];
            // A ball destroyed during the pass stays in its cell's list, but its index now points
            // at or past ball_count, which rules it out here.
            if (other != ball && other->index < state.ball_count && state.balls[other->index] == other
                && Distance2(other->position, ball->position) < kLinkDistance2)
                found[count++] = other;
        }
    }

    bool mBuilt;
    const Ball* mStorage;
    uint16_t mHead[kFar + 1];
    uint16_t mNext[kPoolSize];
};

// Snaps a resting, supported ball into the grid, links it and bursts its group; true if it settled.
bool SettleBall(GameState& state, Ball* ball, CSettleGrid& grid)
{
    const double h = RowSpacing();
    const CPoint p = ball->position;
    // Rounds to the nearest row, with row 32 through the origin. For y = 0.036, y / h is about
    // 1.04, adding 32.5 gives 33.54, and the truncated row is 33.
    const double row = std::trunc(p.y * (1 / h) + 32 + 0.5);
    // Odd rows are shifted by half a place. The grid must match the one in GameLogicInitState, or
    // settled balls would not line up with the starting disc.
    const double offset = std::fmod(row, 2.0) != 0 ? 0.02 : 0;
    const double gy = (row - 32) * h;
    // The factor is 1 / 0.0400004, the inverse of the column spacing used on the next line.
    const double col = std::trunc((p.x - offset) * 24.999750002499972 + 32 + 0.5);
    const double gx = (col - 32) * 0.0400004 + offset;
    const double ex = p.x - gx;
    const double ey = p.y - gy;
    // Too far from a grid place: the ball stays loose and is tried again in later passes. The
    // negated comparison also turns NaN away.
    if (!(ex * ex + ey * ey < kSnapDistance2))
        return false;

    // moving_count follows the fixed flag, so the two change together. ReleaseBall and DestroyBall
    // both rely on that.
    state.moving_count--;
    ball->fixed = true;
    ball->position = CPoint(gx, gy);
    ball->velocity = CVector(0, 0);
    grid.Moved(ball, p);

    // The snap changes distances, so the old links are dropped and new ones are made from the
    // final position.
    SplitAll(state, ball);
    // Every ball in play closer than the link distance, from the last slot of the pool to the first.
    Ball* touching[kPoolSize];
    const unsigned int count = grid.Touching(state, ball, touching);
    for (unsigned int j = 0; j < count; j++)
        JoinNeighboringBalls(state, ball, touching[j]);

    const uint8_t color = ball->color;
    // Colour 0 never forms a group; the dropper and the colouring at setup hand out colours from 1
    // up.
    if (color == 0)
        return true;
    // Breadth-first search over links of the same colour: `group` is both the result and the
    // queue, and k is the next member whose neighbours are read.
    Ball* group[kMaxGroup];
    unsigned int size = 1;
    unsigned int k = 0;
    group[0] = ball;
    do
    {
        const Ball* member = group[k++];
        for (unsigned int j = 0; j < member->neighbor_count; j++)
        {
            Ball* n = member->neighbors[j];
            // A full group takes no more members, so a larger patch of one colour bursts only its
            // first 32 balls.
            if (n->color != color || size > kMaxGroup - 1)
                continue;
            bool present = false;
            for (unsigned int g = 0; g < size && !present; g++)
                present = group[g] == n;
            if (!present)
                group[size++] = n;
        }
    } while (size < kMaxGroup && k < size);

    if (size >= 3)
    {
        // The three loops must stay separate and in this order. ReleaseBall walks outward along
        // links, so every member has to release what rests on it before DestroyBall cuts those
        // links. Released members raise moving_count and their destruction lowers it again.
        for (unsigned int g = 0; g < size; g++)
            AddBurst(state, group[g]);
        for (unsigned int g = 0; g < size; g++)
            ReleaseBall(state, group[g]);
        for (unsigned int g = 0; g < size; g++)
            DestroyBall(state, group[g]);
        state.play_pop = true;
        state.groups_burst++;
    }
    // True even if the ball has just burst, so the caller must not assume it is still in play.
    return true;
}

void SettlingPass(GameState& state)
{
    double innermost = std::numeric_limits<double>::infinity();
    for (unsigned int i = 0; i < state.ball_count; i++)
    {
        const Ball* ball = state.balls[i];
        if (!ball->fixed)
        {
            const double r2 = Dot2(ball->position.x, ball->position.y, ball->position.x, ball->position.y);
            if (r2 < innermost)
                innermost = r2;
        }
    }

    CSettleGrid grid;
    // The pool shrinks when a group bursts, so the bound is read again on every turn.
    for (unsigned int i = 0; i < state.ball_count; i++)
    {
        Ball* ball = state.balls[i];
        if (ball->fixed)
            continue;
        ball->support_ccw = false;
        ball->support_cw = false;
        ball->support_inward = false;
        const CVector& v = ball->velocity;
        if (v.x * v.x + v.y * v.y >= kRestSpeed2)
            continue;

        const CPoint p = ball->position;
        const double r2 = p.x * p.x + p.y * p.y;
        const bool innermostBall = r2 <= innermost;
        // The direct support (from fixed neighbours, or all for the innermost ball) and the support
        // passed on by loose neighbours only ever set flags, and read no flag of this ball, so one
        // walk over the neighbours does both.
        bool inward = false, ccw = false, cw = false;
        for (unsigned int j = 0; j < ball->neighbor_count; j++)
        {
            const Ball* n = ball->neighbors[j];
            const double dx = n->position.x - p.x;
            const double dy = n->position.y - p.y;
            const bool onCcwSide = (-p.y) * dx + p.x * dy > 0;
            const bool onCwSide = p.y * dx - p.x * dy > 0;
            if (n->fixed || innermostBall)
            {
                inward |= -(p.x * dx + p.y * dy) > 0;
                ccw |= onCcwSide;
                cw |= onCwSide;
            }
            if (!n->fixed && n->support_inward)
            {
                ccw |= onCcwSide && n->support_ccw;
                cw |= onCwSide && n->support_cw;
            }
        }
        ball->support_inward = inward;
        ball->support_ccw = ccw;
        ball->support_cw = cw;
        if (inward && ccw && cw)
            SettleBall(state, ball, grid);
    }
}

void MotionPass(GameState& state, double dt)
{
    // A power of dt makes the damping independent of how the frame is cut: 0.8^a * 0.8^b equals
    // 0.8^(a + b).
    const double k = std::pow(0.8, dt);
    const double pull = dt * (state.pull * 0.2);
    for (unsigned int i = 0; i < state.ball_count; i++)
    {
        Ball* ball = state.balls[i];
        if (ball->fixed)
            continue;
        // Positions move with the old velocity first, because the contact times in
        // GameLogicRunLogic were worked out for that straight path. Changing the velocity first
        // would carry balls past the contact.
        ball->position.x += dt * ball->velocity.x;
        ball->position.y += dt * ball->velocity.y;
        // The pull is towards the origin and grows with the distance from it.
        ball->velocity.x = k * ball->velocity.x + pull * (-ball->position.x);
        ball->velocity.y = k * ball->velocity.y + pull * (-ball->position.y);
    }
}

void UnlinkingPass(GameState& state)
{
    for (unsigned int i = 0; i < state.ball_count; i++)
    {
        Ball* ball = state.balls[i];
        if (ball->fixed)
            continue;
        // Runs backwards because a split moves the last entry into the freed place, and that entry
        // has already been tested.
        for (unsigned int j = ball->neighbor_count; j-- > 0;)
        {
            if (j >= ball->neighbor_count)
                continue;
            Ball* n = ball->neighbors[j];
            // Splitting turns collision detection for the pair back on, so a later contact is
            // found as an event again.
            if (!(Distance2(ball->position, n->position) < kLinkDistance2))
                SplitNeighboringBalls(state, ball, n);
        }
    }
}

void PropagationPass(GameState& state)
{
    Ball* list[kPoolSize];
    unsigned int count = 0;
    for (unsigned int i = 0; i < state.ball_count; i++)
    {
        Ball* ball = state.balls[i];
        if (ball->fixed)
            continue;
        // Must be set before the call, which copies the mark and uses it to keep a ball from
        // entering its queue twice.
        ball->queued = true;
        list[count++] = ball;
    }
    PropogateCollisions(state, list, count);
}

void AdvanceDropper(GameState& state, double dt, double frameTime)
{
    // The mouse motion belongs to the whole frame, so each slice takes its share: slices of a
    // quarter and three quarters add up to one full motion. Dividing by the distance keeps the
    // nozzle's speed along its circle the same near and far.
    if (state.mouse_motion != 0)
        state.dropper_angle
            += state.mouse_motion * ((dt / frameTime) * (5e-5 * state.turn_speed)) / state.dropper_distance;
    if (state.left_held)
        state.dropper_angle += -0.05 * state.turn_speed * dt / state.dropper_distance;
    if (state.right_held)
        state.dropper_angle += 0.05 * state.turn_speed * dt / state.dropper_distance;

    // Eases towards the target: while playing, half the remaining gap is left after one unit of
    // time, otherwise nine tenths. The power again makes the slicing irrelevant.
    const double k = std::pow(state.state == kLevelPlaying ? 0.5 : 0.9, dt);
    state.dropper_distance = k * state.dropper_distance + (1 - k) * state.dropper_target;

    for (unsigned int i = 0; i < state.dropper_count; i++)
    {
        GameState::QueuedBall& queued = state.dropper_queue[i];
        queued.position += dt * queued.speed;
        queued.speed += dt * state.pull * 0.2;
        queued.position += dt * queued.speed;
        // 1 is the nozzle end of the queue, where a bubble stops and can be fired.
        if (queued.position >= 1)
        {
            queued.position = 1;
            queued.speed = 0;
        }
    }
    // Goes from the front backwards so that a push reaches the whole queue in one pass. Six
    // bubbles fit, the last at 1 - 5 * 0.175 = 0.125.
    for (unsigned int i = 1; i < state.dropper_count; i++)
    {
        GameState::QueuedBall& ahead = state.dropper_queue[i - 1];
        GameState::QueuedBall& queued = state.dropper_queue[i];
        if (queued.position + 0.175 > ahead.position)
        {
            // May fall below 0 for a new bubble: with the one ahead at 0.1 it waits at -0.075.
            queued.position = ahead.position - 0.175;
            // Trading speeds is how two equal masses bounce off each other; a slower follower is
            // left as it is.
            if (queued.speed > ahead.speed)
                std::swap(queued.speed, ahead.speed);
        }
    }
}

void AdvanceAnimations(GameState& state, double dt)
{
    // Progress runs from 0 to 1 and GameLogicRunLogic then removes the entry, so a burst lasts
    // half a unit of time and a freed star two.
    for (unsigned int i = 0; i < state.burst_count; i++)
        state.bursts[i].progress += 2 * dt;
    for (unsigned int i = 0; i < state.freed_star_count; i++)
    {
        GameState::FreedStar& star = state.freed_stars[i];
        star.progress += 0.5 * dt;
        star.position.x += dt * star.velocity.x;
        star.position.y += dt * star.velocity.y;
    }
}

void DropBall(GameState& state, CRandom& random)
{
    // With the pool full no ball appears and no bubble is charged, but the queue still moves on
    // and the request is used up.
    if (state.ball_count <= kPoolSize - 1)
    {
        Ball* ball = TakeBall(state);
        // dropper_angle is counted in full turns; d points from the centre to the nozzle.
        const CVector d = CreateRotatedVector(CVector(0, 1), kTwoPi * state.dropper_angle);
        ball->color = state.dropper_queue[0].color;
        const double reach = 0.35 + state.dropper_distance - kNozzleOffset;
        ball->position = CPoint(d.x * reach, d.y * reach);
        const double g = random.GetFloat();
        // A slight sideways drift so that balls do not all fall on the same line. A draw of 0.5
        // falls straight, and a draw of 1 would add 0.001 * pull against the inward speed of 0.2 *
        // pull.
        const double s = (g - 0.5) * 0.01 * 0.2 * state.pull;
        const double a = -0.2 * state.pull;
        ball->velocity = CVector(a * d.x + s * d.y, a * d.y + s * (-d.x));
        // ClearBallFlags left the ball loose, so it has to be counted as moving.
        state.moving_count++;
        // A tutorial may hand out bubbles of its own, so never wrap below zero.
        if (state.bubbles_remaining > 0)
            state.bubbles_remaining--;
    }
    for (unsigned int i = 0; i + 1 < state.dropper_count; i++)
        state.dropper_queue[i] = state.dropper_queue[i + 1];
    state.dropper_count--;
    // One request fires one ball, even if further slices of the frame follow.
    state.fire_requested = false;
    state.play_fire = true;
}

void RefillDropper(GameState& state, CRandom& random)
{
    // The queue holds at most six bubbles.
    if (state.dropper_count <= 5)
    {
        // The + 1 keeps clear of colour 0, which SettleBall never groups.
        uint8_t color = uint8_t(random.Get(int(state.color_count)) + 1);
        if (state.dropper_count > 0)
        {
            const uint8_t last = state.dropper_queue[state.dropper_count - 1].color;
            // Up to two more draws make repeats rare but not impossible: with five equally likely
            // colours the chance drops from 1/5 to 1/125.
            if (color == last)
            {
                color = uint8_t(random.Get(int(state.color_count)) + 1);
                if (color == last)
                    color = uint8_t(random.Get(int(state.color_count)) + 1);
            }
        }
        GameState::QueuedBall& queued = state.dropper_queue[state.dropper_count++];
        queued.position = 0;
        queued.speed = 0;
        queued.color = color;
    }
    // Reset even when the queue was full. Otherwise the refill would stay due at once and the
    // slice loop in GameLogicRunLogic would not move on.
    state.refill_timer = 0;
}

void ClearingPop(GameState& state, CRandom& random)
{
    if (state.burst_count <= kMaxBursts - 1 && state.ball_count > 0)
    {
        // World balls are left out here and in the walk below, and both must use the same test for
        // the pick to land.
        unsigned int candidates = 0;
        for (unsigned int i = 0; i < state.ball_count; i++)
            candidates += state.balls[i]->world ? 0 : 1;
        if (candidates > 0)
        {
            unsigned int pick = unsigned(random.Get(int(candidates)));
            for (unsigned int i = 0; i < state.ball_count; i++)
            {
                Ball* ball = state.balls[i];
                if (ball->world)
                    continue;
                // Counts down over the removable balls only: a pick of 2 passes two of them and
                // pops the third.
                if (pick-- == 0)
                {
                    AddBurst(state, ball);
                    DestroyBall(state, ball);
                    state.play_pop = true;
                    // Leaving at once is needed, as DestroyBall has just reordered the list being
                    // walked.
                    break;
                }
            }
        }
    }
    // Reset even if nothing was popped, so the event is not due again immediately.
    state.clear_timer = 0;
}

void TouchBalls(GameState& state, Ball* a, Ball* b)
{
    // A dropped bubble's first contact is the one that makes a sound.
    if ((!a->fixed && !a->landed) || (!b->fixed && !b->landed))
        state.play_bounce = true;
    // From now on SetDesiredHeight counts the ball as part of the pile, even while it is still
    // loose.
    a->landed = true;
    b->landed = true;
    // A ball that settled during the advance has already been linked to everything it touches.
    if (!IsLinked(a, b))
        JoinNeighboringBalls(state, a, b);
    // The link has to exist by now, because velocities are exchanged only along links. Fixed balls
    // are not listed, as they never start a push.
    Ball* list[kPoolSize];
    unsigned int count = 0;
    if (!a->fixed)
    {
        a->queued = true;
        list[count++] = a;
    }
    if (!b->fixed)
    {
        b->queued = true;
        list[count++] = b;
    }
    PropogateCollisions(state, list, count);
}

// Unlike a group burst this removes one ball without releasing those resting on it.
void PopOverlapping(GameState& state, Ball* ball)
{
    AddBurst(state, ball);
    DestroyBall(state, ball);
    state.play_pop = true;
}

bool InPlay(const GameState& state, const Ball* ball)
{
    // DestroyBall moves a record behind the balls in play and updates its index, so a destroyed
    // ball fails the first test.
    return ball->index < state.ball_count && state.balls[ball->index] == ball;
}
} // namespace

void GameLogicInitState(GameState& state, CRandom& random, const GameConfig& config)
{
    // Overall hardness, from 0 at Easy in stage 0 to 0.875 at Hard in stage 3. Over that range the
    // refill interval shrinks from 5 to 0.7125 and the pull grows from 1 to 2.75.
    const double c = 0.25 * config.difficulty + 0.125 * config.stage;
    state.refill_interval = (1 - c) * 5 + c * 0.1;
    state.fast_refill_interval = 0.1;
    state.clear_interval = 0.01;
    // Medium in stage 1 gives 1 + 2 + 4 = 7 colours, Hard in stage 3 gives 11. The 64-bit sum
    // keeps odd settings from overflowing before the clamp.
    const int64_t colors = int64_t(config.stage) + 2 * int64_t(config.difficulty) + 4;
    // kBallColors has twelve entries; a larger count from odd settings would draw past its end.
    state.color_count = colors <= 4 ? 5 : colors > 12 ? 12 : uint32_t(colors);
    state.pull = 2 * c + 1;
    const double turn = config.speed == 0 ? 0.25 : config.speed == 1 ? 0.5 : 1.0;
    state.turn_speed = config.direction == 1 ? -turn : turn;

    state.collisions = new CKestrelCollisions(1, kPoolSize);
    state.collisions->EnableCollisionType(0, 0, true);
    // Not zero-filled: only the stamps and slots, which their initialisers clear, are read unwritten.
    state.propagation_scratch = new GameState::PropagationScratch;

    // state.balls and index are inverses of each other from here on; DestroyBall keeps them so
    // when it swaps slots.
    for (unsigned int i = 0; i < kPoolSize; i++)
    {
        state.balls[i] = &state.ball_storage[i];
        state.ball_storage[i].index = i;
    }
    // The collision id belongs to the storage record for good, so a hit leads straight back to its
    // ball whatever slot it holds.
    for (unsigned int i = 0; i < kPoolSize; i++)
        state.ball_storage[i].collision_id = state.collisions->AllocateObject(0, 0, &state.ball_storage[i]);

    const double L = double(config.level % 10 + 4);
    // The square of a radius of L * 0.04, from 0.16 at level 0 to 0.52 at level 9; the small
    // factor keeps balls lying exactly on the edge.
    const double disc2 = L * 0.0016 * L * 1.00001;
    const double h = RowSpacing();
    const double w = 0.04 * 1.00001;
    unsigned int objects[kPoolSize];
    CRect boxes[kPoolSize];
    unsigned int placed = 0;
    for (unsigned int j = 0; j < kPoolSize; j++)
    {
        // Row 32, column 32 is the origin. The spacing and the shift of odd rows are those
        // SettleBall snaps to.
        const unsigned int row = j / 64;
        const unsigned int col = j % 64;
        const double y = (double(row) - 32) * h;
        double x = (double(col) - 32) * w;
        if (row % 2 == 1)
            x += 0.02;
        const double r2 = x * x + y * y;
        if (!(r2 < disc2))
            continue;
        // Not taken through TakeBall, because that would enable the collision objects one at a
        // time.
        Ball* ball = state.balls[state.ball_count++];
        ClearBallFlags(ball);
        ball->fixed = true;
        ball->landed = true;
        // The core of the disc: it is never released and gets neither a colour nor a star.
        ball->world = r2 < kCenterRadius * kCenterRadius;
        ball->position = CPoint(x, y);
        objects[placed] = ball->collision_id;
        boxes[placed].min_x = x - kBallTouchingRadius;
        boxes[placed].min_y = y - kBallTouchingRadius;
        boxes[placed].max_y = y + kBallTouchingRadius;
        boxes[placed].max_x = x + kBallTouchingRadius;
        placed++;
    }
    // Each ball is enabled and then given its box, in this order; done in one go for speed.
    state.collisions->EnableObjects(objects, boxes, placed);

    // The last factor is 1 - stage / 6, so 100 balls at Medium in stage 3 give 3 * 100 * 0.5 = 150
    // bubbles.
    const double supply
        = (4 - double(config.difficulty)) * double(state.ball_count) * (double(config.stage) * 0.5 / -3 + 1);
    // Converting a double outside the range of uint32_t is undefined, hence the clamp at both
    // ends; the negated test also turns NaN into 0.
    state.bubbles_remaining = !(supply > 0) ? 0 : supply >= 4294967295.0 ? 4294967295u : uint32_t(supply);

    // The links must be complete before the colouring below, which looks at each ball's
    // neighbours.
    for (CKestrelCollisions::iterator it = state.collisions->begin(); it != state.collisions->end(); ++it)
    {
        const std::pair<unsigned int, unsigned int> pair = *it;
        JoinNeighboringBalls(state, static_cast<Ball*>(state.collisions->GetObjectPtr(pair.first)),
            static_cast<Ball*>(state.collisions->GetObjectPtr(pair.second)));
    }

    for (unsigned int i = 0; i < state.ball_count; i++)
    {
        Ball* ball = state.balls[i];
        if (ball->world)
            continue;
        // Room for twelve, the cap on color_count. Balls are coloured row by row, so at most three
        // of a ball's six neighbours have a colour yet; with five colours or more, at least two
        // stay free as long as uncoloured balls hold 0.
        uint8_t candidates[12];
        unsigned int count = 0;
        for (unsigned int color = 1; color <= state.color_count; color++)
        {
            bool taken = false;
            for (unsigned int j = 0; j < ball->neighbor_count && !taken; j++)
                taken = ball->neighbors[j]->color == color;
            if (!taken)
                candidates[count++] = uint8_t(color);
        }
        ball->color = candidates[random.Get(int(count))];
    }

    std::vector<Ball*> starCandidates;
    starCandidates.reserve(state.ball_count);
    for (unsigned int i = 0; i < state.ball_count; i++)
        if (!state.balls[i]->world)
            starCandidates.push_back(state.balls[i]);
    random.Shuffle(starCandidates, 1);
    // One ball in twenty per step of difficulty, rounded down: Medium with 100 balls gives 2 * 100
    // / 20 = 10 stars.
    unsigned int stars = (unsigned(config.difficulty) + 1) * state.ball_count / 20;
    if (stars > starCandidates.size())
        stars = unsigned(starCandidates.size());
    for (unsigned int i = 0; i < stars; i++)
        starCandidates[i]->has_star = true;
    state.stars_remaining = stars;

    // Needs the placed balls to find the top of the pile. Starting 0.2 beyond the target lets the
    // dropper glide in during the first frames.
    SetDesiredHeight(state);
    state.dropper_distance = state.dropper_target + 0.2;
    state.state = kLevelPlaying;
}

void GameLogicFreeState(GameState& state)
{
    delete state.collisions;
    // Cleared pointers make a second call harmless, since deleting a null pointer does nothing.
    state.collisions = nullptr;
    delete state.propagation_scratch;
    state.propagation_scratch = nullptr;
}

void GameLogicNewPropagationScratch(GameState& state)
{
    state.propagation_scratch = new GameState::PropagationScratch;
}

// Does not look for an existing link, so callers prevent duplicates: TouchBalls asks IsLinked, and
// SettleBall empties the ball's list first.
void JoinNeighboringBalls(GameState& state, Ball* a, Ball* b)
{
    if (a->neighbor_count < 6)
        a->neighbors[a->neighbor_count++] = b;
    if (b->neighbor_count < 6)
        b->neighbors[b->neighbor_count++] = a;
    // Done whether or not the lists had room, so the pair stops raising contact events in either
    // case.
    state.collisions->EnableCollision(a->collision_id, b->collision_id, false);
}

void SplitNeighboringBalls(GameState& state, Ball* a, Ball* b)
{
    for (unsigned int j = 0; j < a->neighbor_count; j++)
    {
        if (a->neighbors[j] == b)
        {
            // The last entry fills the gap, so the order of neighbours is not kept; loops that
            // split while walking a list must allow for it.
            a->neighbors[j] = a->neighbors[--a->neighbor_count];
            break;
        }
    }
    for (unsigned int j = 0; j < b->neighbor_count; j++)
    {
        if (b->neighbors[j] == a)
        {
            b->neighbors[j] = b->neighbors[--b->neighbor_count];
            break;
        }
    }
    state.collisions->EnableCollision(a->collision_id, b->collision_id, true);
}

void SetDesiredHeight(GameState& state)
{
    const CVector d = CreateRotatedVector(CVector(0, 1), kTwoPi * state.dropper_angle);
    // The floor keeps the target at 0.1 or more, away from zero, as AdvanceDropper divides by the
    // distance.
    double m = 0.05;
    for (unsigned int i = 0; i < state.ball_count; i++)
    {
        const Ball* ball = state.balls[i];
        // Balls still falling are left out, or the dropper would back away from the bubble it has
        // just fired.
        if (!ball->fixed && !ball->landed)
            continue;
        // Height measured along the dropper's own direction, so only the side of the pile facing
        // the nozzle pushes it outward.
        const double reach = d.x * ball->position.x + d.y * ball->position.y;
        if (reach > m)
            m = reach;
    }
    state.dropper_target = m + 0.05;
}

namespace
{
// A visit's response to an approaching neighbour, by the ball's visit count: up to 9 it bounces or
// exchanges, 10 to 14 it only follows, from 15 on it stops.
enum Response
{
    kExchange,
    kFollow,
    kStop
};

// Whether a link's neighbour approaches b: the test (v - nv) . offset >= -1e-16 fails. Both sides
// are negated: nv - v is exactly -(v - nv) up to the sign of a zero, which no sum compared here can
// tell.
inline __attribute__((always_inline)) bool Approaches(Double2 v, Double2 nv, const PropagationScratch::Link& link)
{
    const Double2 closing = (nv - v) * link.offset;
    return !(closing[0] + closing[1] <= -kApproachThreshold);
}

// b's response to an approaching neighbour n, with b's velocity v and n's nv. The products are
// those of the dot products and sums of the design, lane by lane: x with (vx, nvx), y with (vy, nvy),
// so (bn, nn) = x ux + y uy and (bt, nt) = x uy + y (-ux). Adding a product with -ux is subtracting
// the product with ux, exactly.
template <Response R>
inline __attribute__((always_inline)) void Respond(Double2& v, Double2 nv, PropagationScratch::Ball& b,
    PropagationScratch::Ball& n, const PropagationScratch::Link& link)
{
    if (R == kStop)
    {
        v = Double2 { 0, 0 };
        b.velocity = v;
        return;
    }
    const Double2 x = __builtin_shufflevector(v, nv, 0, 2);
    const Double2 y = __builtin_shufflevector(v, nv, 1, 3);
    const Double2 normal = x * link.ux + y * link.uy; // (bn, nn)
    const double bn = normal[0];
    if (R == kFollow)
    {
        if (bn < 0)
        {
            const double bt = x[0] * link.uy[0] - y[0] * link.ux[0];
            // nn if nn < 0, else 0, as a select: the lanes of `normal` below zero kept, the rest
            // cleared to +0.
            const Double2 approaching = (Double2)((Lanes2)normal & (normal < Double2 { 0, 0 }));
            const double follow = approaching[1];
            const Double2 t = { link.uy[0], -link.ux[0] };
            const Double2 u = __builtin_shufflevector(link.ux, link.uy, 0, 2);
            v = Double2 { bt, bt } * t + Double2 { follow, follow } * u;
            b.velocity = v;
        }
        return;
    }
    const Double2 tangent = x * link.uy - y * link.ux; // (bt, nt)
    if (link.loose)
    {
        // b takes (bt t + nn u) and n (nt t + bn u): lane by lane, tangent t + (nn, bn) u.
        const Double2 swapped = __builtin_shufflevector(normal, normal, 1, 0);
        const Double2 xs = tangent * link.uy + swapped * link.ux;
        const Double2 ys = swapped * link.uy - tangent * link.ux;
        v = __builtin_shufflevector(xs, ys, 0, 2);
        n.velocity = __builtin_shufflevector(xs, ys, 1, 3);
    }
    else
    {
        const double bt = tangent[0];
        const double bounce = 0.2 * bn;
        const Double2 t = { link.uy[0], -link.ux[0] };
        const Double2 u = __builtin_shufflevector(link.ux, link.uy, 0, 2);
        v = Double2 { bt, bt } * t - Double2 { bounce, bounce } * u;
    }
    b.velocity = v;
}

// Puts a loose neighbour on the ring unless it is there already. Whether it goes on is too
// irregular to branch on well: unless the ring may be nearly full (Guarded), the slot at its tail,
// past the live entries, is written whether or not the ball is appended, and the tail only moves
// when it is.
template <bool Guarded>
inline __attribute__((always_inline)) void AppendNeighbor(
    PropagationScratch::Ball** ring, unsigned int& tail, PropagationScratch::Ball& n, const PropagationScratch::Link& link)
{
    if (Guarded)
    {
        if (link.loose && n.off_ring)
        {
            n.off_ring = false;
            ring[tail++ % kPoolSize] = &n;
        }
        return;
    }
    const bool off = n.off_ring;
    ring[tail % kPoolSize] = &n;
    const bool join = off & link.loose;
    tail += join;
    n.off_ring = off ^ join;
}

// One visit of the ball b, its links filled. b's velocity is kept in a register and
// written back whenever it changes. A ball is never its own neighbour, so n is never b, and b, just
// taken off the ring, goes back on at the first approach after its first link: the visit runs in
// two parts, before and after.
template <Response R, bool Guarded>
inline __attribute__((always_inline)) void Visit(PropagationScratch& scratch, PropagationScratch::Ball& b, unsigned int& tail)
{
    const PropagationScratch::Link* link = b.links;
    const PropagationScratch::Link* const end = b.links_end;
    PropagationScratch::Ball** const ring = scratch.ring;
    Double2 v = b.velocity;
    if (link == end)
        return;
    {
        PropagationScratch::Ball& n = *link->ball;
        const Double2 nv = n.velocity;
        if (Approaches(v, nv, *link))
        {
            AppendNeighbor<Guarded>(ring, tail, n, *link);
            Respond<R>(v, nv, b, n, *link);
        }
    }
    for (++link; link != end; ++link)
    {
        PropagationScratch::Ball& n = *link->ball;
        const Double2 nv = n.velocity;
        if (!Approaches(v, nv, *link))
            continue;
        b.off_ring = false;
        ring[tail++ % kPoolSize] = &b;
        AppendNeighbor<Guarded>(ring, tail, n, *link);
        Respond<R>(v, nv, b, n, *link);
        for (++link; link != end; ++link)
        {
            PropagationScratch::Ball& n = *link->ball;
            const Double2 nv = n.velocity;
            if (!Approaches(v, nv, *link))
                continue;
            AppendNeighbor<Guarded>(ring, tail, n, *link);
            Respond<R>(v, nv, b, n, *link);
        }
        return;
    }
}

// A visit appends b once and each neighbour once at most, and may write one slot past its last
// append: while that stays clear of the live entries, nothing needs a test. Unless Checked, the
// caller knows it always does.
template <Response R, bool Checked>
inline __attribute__((always_inline)) void Visit(
    PropagationScratch& scratch, PropagationScratch::Ball& b, unsigned int head, unsigned int& tail)
{
    if (!Checked || tail - head + 8 <= kPoolSize)
        Visit<R, false>(scratch, b, tail);
    else
        Visit<R, true>(scratch, b, tail);
}

inline __attribute__((always_inline)) void LinkScratchBall(PropagationScratch& scratch, PropagationScratch::Ball& b)
{
    PropagationScratch::Link* const links = b.links;
    GameState::Ball* const record = b.record;
    const unsigned int neighborCount = record->neighbor_count;
    for (unsigned int j = 0; j < neighborCount; j++)
    {
        PropagationScratch::Ball& n = ScratchCopy(scratch, record->neighbors[j]);
        PropagationScratch::Link& link = links[j];
        link.ball = &n;
        link.loose = !n.fixed;
        link.offset = b.position - n.position;
        const CVector unit = Normalized(link.offset[0], link.offset[1]);
        link.ux = Double2 { unit.x, unit.x };
        link.uy = Double2 { unit.y, unit.y };
    }
    b.links_end = links + neighborCount;
}

// Takes balls off the ring until it is empty.
template <bool Checked> void RunRing(PropagationScratch& scratch, unsigned int tail)
{
    PropagationScratch::Ball* const* const ring = scratch.ring;
    unsigned int head = 0;
    while (head < tail)
    {
        PropagationScratch::Ball& b = *ring[head++ % kPoolSize];
        b.off_ring = true;
        const uint32_t visits = ++b.visits;
        // Links are filled on the first visit; after 20 the ball is passed over.
        if (visits - 2 > 18)
        {
            if (visits > 20)
                continue;
            LinkScratchBall(scratch, b);
        }
        if (visits >= 15)
            Visit<kStop, Checked>(scratch, b, head, tail);
        else if (visits >= 10)
            Visit<kFollow, Checked>(scratch, b, head, tail);
        else
            Visit<kExchange, Checked>(scratch, b, head, tail);
    }
}
} // namespace

void PropogateCollisions(GameState& state, Ball** list, unsigned count)
{
    // Loose balls the call never reaches keep the count of the last call that did; only the counts
    // of the balls it visits are read.
    PropagationScratch& scratch = *state.propagation_scratch;
    if (++scratch.generation == 0)
    {
        std::fill(scratch.stamp, scratch.stamp + kPoolSize, 0u);
        scratch.generation = 1;
    }
    scratch.used = 0;
    PropagationScratch::Ball** const ring = scratch.ring;
    bool marked = true;
    for (unsigned int i = 0; i < count; i++)
    {
        ring[i] = &ScratchCopy(scratch, list[i]);
        marked &= !ring[i]->off_ring;
    }
    // A ball is appended only while it is not marked as on the ring, so when the list names each
    // ball once and marked, the live entries are distinct balls in play, and with 8 slots to spare
    // below the pool's size no visit can reach the head.
    if (marked && scratch.used == count && state.ball_count + 8 <= kPoolSize)
        RunRing<false>(scratch, count);
    else
        RunRing<true>(scratch, count);

    for (unsigned int k = 0; k < scratch.used; k++)
    {
        const PropagationScratch::Ball& ball = scratch.balls[k];
        GameState::Ball* const record = ball.record;
        std::memcpy(&record->velocity.x, &ball.velocity, sizeof(Double2));
        record->queued = !ball.off_ring;
        if (!ball.fixed)
            record->visits = ball.visits;
    }
}

void ReleaseBall(GameState& state, Ball* ball)
{
    // World balls stay put, and past the cap the remaining balls stay fixed where they are.
    if (!ball->fixed || ball->world || state.moving_count >= kMaxLooseBalls)
        return;
    state.moving_count++;
    // Changed before the neighbours are visited, so the recursion cannot come back to this ball.
    ball->fixed = false;
    ball->support_ccw = false;
    ball->support_cw = false;
    ball->support_inward = false;
    const double r2 = ball->position.x * ball->position.x + ball->position.y * ball->position.y;
    for (unsigned int j = 0; j < ball->neighbor_count; j++)
    {
        Ball* n = ball->neighbors[j];
        // Only balls farther from the centre can have rested on this one. The distance grows with
        // each step, so the recursion ends.
        if (n->position.x * n->position.x + n->position.y * n->position.y > r2)
            ReleaseBall(state, n);
    }
}

void DestroyBall(GameState& state, Ball* ball)
{
    // Tested while the flag still tells whether the ball was counted; a fixed one never was.
    if (!ball->fixed)
        state.moving_count--;
    if (ball->has_star)
    {
        // With all sixteen places taken the star flies off unseen, but it is still counted as
        // freed below.
        if (state.freed_star_count < kMaxFreedStars)
        {
            GameState::FreedStar& star = state.freed_stars[state.freed_star_count++];
            star.position = ball->position;
            const CVector out = CreateNormalizedVector(CVector(ball->position.x, ball->position.y));
            star.velocity = CVector(out.x * 0.08, out.y * 0.08);
            star.progress = 0;
        }
        if (state.stars_remaining > 0)
            state.stars_remaining--;
        state.play_star = true;
    }
    state.collisions->SetObjectEnabled(ball->collision_id, false);
    // Cuts the links in the ball's own list; the loop that follows finds those held by the other
    // side only.
    SplitAll(state, ball);
    // A neighbour whose list had room when this ball's did not still names it; such a link must
    // not outlive the ball, or a later burst could reach a record that is no longer in play.
    for (unsigned int i = 0; i < state.ball_count; i++)
    {
        Ball* other = state.balls[i];
        for (unsigned int j = other->neighbor_count; j-- > 0;)
            if (other->neighbors[j] == ball)
                other->neighbors[j] = other->neighbors[--other->neighbor_count];
    }

    // Swap with the last ball in play: with five balls and slot 1 destroyed, the ball from slot 4
    // moves to slot 1 and the destroyed one goes to slot 4, now outside the count. If the ball is
    // itself the last, the same steps leave it in place.
    state.ball_count--;
    const unsigned int slot = ball->index;
    Ball* last = state.balls[state.ball_count];
    state.balls[slot] = last;
    state.balls[state.ball_count] = ball;
    last->index = slot;
    ball->index = state.ball_count;
}

void GameLogicRunLogic(GameState& state, CRandom& random, double frameTime)
{
    CKestrelCollisions& collisions = *state.collisions;
    double remaining = frameTime;
    // The small threshold ends the loop when subtracting slices leaves only a rounding remainder.
    while (remaining > 1e-9)
    {
        // Starts as an empty event at the end of the frame, so a frame in which nothing happens is
        // a single slice.
        GameEvent event = { kGameEventNone, remaining, 0, 0 };
        // The balls an event names; their slots may change before it is applied.
        Ball* eventA = nullptr;
        Ball* eventB = nullptr;

        if ((state.state == kLevelPlaying || state.state == kLevelTutorial) && state.dropper_count > 0
            && state.fire_requested && state.dropper_queue[0].position >= 0.99)
            UpdateGameEvent(event, kGameEventDrop, 0, 0, 0);
        // The queue never asks for more than the supply: with three bubbles left and three queued
        // there is no refill. A nearly empty queue, two or fewer, fills at the fast interval.
        if (state.state == kLevelPlaying && state.bubbles_remaining > state.dropper_count)
            UpdateGameEvent(event, kGameEventRefill,
                (state.dropper_count > 2 ? state.refill_interval : state.fast_refill_interval)
                    - state.refill_timer,
                0, 0);
        if (state.state == kLevelClearing)
            UpdateGameEvent(event, kGameEventClearingPop, state.clear_interval - state.clear_timer, 0, 0);

        // The timed events come first because they may shorten the slice, and with it the boxes
        // that collision detection has to sweep.
        const double sweep = event.time;
        for (unsigned int i = 0; i < state.ball_count; i++)
        {
            const Ball* ball = state.balls[i];
            const CPoint to(
                ball->position.x + ball->velocity.x * sweep, ball->position.y + ball->velocity.y * sweep);
            collisions.SetObjectBounds(ball->collision_id, ball->position, to, kBallTouchingRadius);
        }

        for (CKestrelCollisions::iterator it = collisions.begin(); it != collisions.end(); ++it)
        {
            const std::pair<unsigned int, unsigned int> pair = *it;
            Ball* p = static_cast<Ball*>(collisions.GetObjectPtr(pair.first));
            Ball* q = static_cast<Ball*>(collisions.GetObjectPtr(pair.second));
            if (Distance2(p->position, q->position) >= kDeepOverlapDistance2)
            {
                const double t
                    = GetCollisionTime(p->position, p->velocity, q->position, q->velocity, kContactDistance2);
                // Strictly earlier, so of several contacts at the same instant the first one found
                // is kept and the others wait for a later slice.
                if (t < event.time)
                {
                    UpdateGameEvent(event, kGameEventTouch, t, p->index, q->index);
                    eventA = p;
                    eventB = q;
                }
            }
            else if (0 < event.time)
            {
                const double ps = p->velocity.x * p->velocity.x + p->velocity.y * p->velocity.y;
                const double qs = q->velocity.x * q->velocity.x + q->velocity.y * q->velocity.y;
                // The moving ball is taken for the intruder; at equal speeds it is q.
                Ball* faster = ps > qs ? p : q;
                // The world never bursts; when it meets a ball at rest the other one goes.
                if (faster->world)
                    faster = faster == p ? q : p;
                UpdateGameEvent(event, kGameEventOverlap, 0, faster->index, 0);
                eventA = faster;
                eventB = nullptr;
            }
        }

        const double dt = event.time;
        // An event due at once, such as a drop or an overlap, is applied without moving anything.
        if (dt > 0)
        {
            AdvanceDropper(state, dt, frameTime);
            // Settling comes first, while velocities are still those left by the last propagation;
            // the pull that MotionPass adds would hide which balls are at rest. Links are checked
            // after the move, so the final propagation works on current ones.
            SettlingPass(state);
            MotionPass(state, dt);
            UnlinkingPass(state);
            PropagationPass(state);
            AdvanceAnimations(state, dt);
            state.refill_timer += dt;
            state.clear_timer += dt;
        }

        switch (event.type)
        {
        case kGameEventRefill:
            RefillDropper(state, random);
            break;
        case kGameEventDrop:
            DropBall(state, random);
            break;
        case kGameEventTouch:
            // A burst during the advance may have taken either ball out of play.
            if (InPlay(state, eventA) && InPlay(state, eventB))
                TouchBalls(state, eventA, eventB);
            break;
        case kGameEventOverlap:
            if (InPlay(state, eventA))
                PopOverlapping(state, eventA);
            break;
        case kGameEventClearingPop:
            ClearingPop(state, random);
            break;
        default:
            break;
        }
        // The slice is used up even if its event was dropped because a ball had burst.
        remaining -= event.time;
    }

    SetDesiredHeight(state);

    // Closes the gaps in place and keeps the order; `kept` never runs ahead of i, so no entry is
    // overwritten before it is read.
    unsigned int kept = 0;
    for (unsigned int i = 0; i < state.burst_count; i++)
        if (state.bursts[i].progress < 1)
            state.bursts[kept++] = state.bursts[i];
    state.burst_count = kept;
    kept = 0;
    for (unsigned int i = 0; i < state.freed_star_count; i++)
        if (state.freed_stars[i].progress < 1)
            state.freed_stars[kept++] = state.freed_stars[i];
    state.freed_star_count = kept;

    // Input lasts for one frame: a request made before a bubble reached the nozzle is forgotten.
    state.fire_requested = false;
    state.mouse_motion = 0;

    // Checked before the bubbles run out below, so freeing the last star with the last bubble wins
    // the level.
    if (state.stars_remaining == 0 && (state.state == kLevelPlaying || state.state == kLevelOutOfBubbles))
    {
        // Spreads the pops over about five units of time: 100 balls give 0.05. The limits take
        // over at the ends: 1000 balls give 0.005, raised to 0.01, and 10 give 0.5, cut to 0.2.
        if (state.ball_count > 0)
            state.clear_interval = 5.0 / state.ball_count;
        if (state.clear_interval < 0.01)
            state.clear_interval = 0.01;
        if (state.clear_interval > 0.2)
            state.clear_interval = 0.2;
        state.state = kLevelClearing;
    }
    // ClearingPop leaves the world balls standing, so the test is for a small remainder and not
    // for zero. Waiting for the bursts lets their animations finish.
    if (state.ball_count <= 7 && state.burst_count == 0 && state.state == kLevelClearing)
        state.state = kLevelWon;
    if (state.bubbles_remaining == 0 && state.state == kLevelPlaying)
        state.state = kLevelOutOfBubbles;
    if (state.state == kLevelOutOfBubbles)
    {
        // Loose balls may still form a group and free the last star, so the loss waits until
        // nothing moves.
        if (state.moving_count == 0)
            state.state = kLevelLost;
        // Ends the wait after five units of time in case the pile never comes to rest.
        if (state.state == kLevelOutOfBubbles && state.out_of_bubbles_time >= 5)
            state.state = kLevelLost;
    }
    state.elapsed_time += frameTime;
    if (state.state == kLevelOutOfBubbles)
        state.out_of_bubbles_time += frameTime;
}
