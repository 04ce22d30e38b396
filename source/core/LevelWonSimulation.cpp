// The level-won screen's rain and its small physics.
#include "LevelWonSimulation.h"

#include "GameConfig.h"
#include "KestrelCollisions.h"
#include "KestrelUtility.h"
#include "util/Random.h"

#include <cmath>

// Runs a small event-driven physics of falling balls. MenuRunLogic cuts a frame into steps that
// end at the next spawn or contact, lets Advance move the balls in straight lines up to that
// moment, then records the contact on the balls and hands them to PropogateCollisions. Recorded
// contacts live in each ball's neighbour list, wall flags and peg pointer; ball and wall pairs are
// switched off in the broadphase while they last, and Advance drops them once the ball has moved
// clear. LevelWonInitState must run first on a zero-filled state, since contacts and the ball
// count are not cleared there.
const double kWallPositions[13][3] = {
    { 0.0, 0.25, 0.135 },
    { 0.05, 0.25, 0.134589 },
    { 0.1, 0.25, 0.130088 },
    { 0.15, 0.25, 0.120807 },
    { 0.2, 0.25, 0.105092 },
    { 0.25, 0.25, 0.078755 },
    { 0.29, 0.25, 0.0539 },
    { -0.05, 0.25, 0.134589 },
    { -0.1, 0.25, 0.130088 },
    { -0.15, 0.25, 0.120807 },
    { -0.2, 0.25, 0.105092 },
    { -0.25, 0.25, 0.078755 },
    { -0.29, 0.25, 0.0539 },
};

namespace
{
typedef WonLevelMenuSimulation::Ball Ball;

const unsigned kMaxBalls = WonLevelMenuSimulation::kMaxBalls;
// 512 balls, 3 walls and 13 pegs make 528 broadphase objects, all allocated up front.
const unsigned kObjectCount = kMaxBalls + 3 + WonLevelMenuSimulation::kPegCount;
const double kRadius = kMenuBallRadius;
// Two balls touch when their centres are 2/15 apart.
const double kContactDistance2 = 0.017777777777777778;
// Squared speed, so a ball counts as still below 1e-5 units per second.
const double kRestSpeed2 = 1e-10;
// Dot products must fall below this small negative value to count as approaching; rounding noise
// around zero would otherwise keep requeueing balls that merely lean on each other.
const double kApproach = -1e-10;
// Share of the speed along the contact normal that comes back from a wall, a peg or a resting
// ball: 0.4 in becomes 0.06 out.
const double kBounce = 0.15;

// Broadphase object types: the balls meet each other, the walls and the pegs.
enum : uint8_t
{
    kBallObject = 0,
    kWallObject = 1,
    kPegObject = 2
};

// These values index touching[] and wall_ids[], and are the broadphase data of the walls, so they
// must keep the order of the walls array in LevelWonInitState.
enum
{
    kLeftWall = 0,
    kRightWall = 1,
    kFloor = 2
};

enum
{
    kEventNone = 0,
    kEventSpawn = 1,
    kEventBallBall = 2,
    kEventBallWall = 3,
    kEventBallPeg = 4
};

// Removes the link from both lists by moving the last entry into the gap, so list order is not
// kept. The pair then goes back to the broadphase, which must report it again if the balls meet
// anew.
void Unlink(WonLevelMenuSimulation& state, Ball* a, Ball* b)
{
    for (unsigned j = 0; j < a->neighbor_count; ++j)
        if (a->neighbors[j] == b)
        {
            a->neighbors[j] = a->neighbors[--a->neighbor_count];
            break;
        }
    for (unsigned j = 0; j < b->neighbor_count; ++j)
        if (b->neighbors[j] == a)
        {
            b->neighbors[j] = b->neighbors[--b->neighbor_count];
            break;
        }
    state.collisions->EnableCollision(a->collision_id, b->collision_id, true);
}

// Records the contact on both sides and stops the broadphase from reporting the pair while it
// lasts. The lists hold six entries, the most equal circles that can touch one circle at once.
void Link(WonLevelMenuSimulation& state, Ball* a, Ball* b)
{
    if (a->neighbor_count < 6)
        a->neighbors[a->neighbor_count++] = b;
    if (b->neighbor_count < 6)
        b->neighbors[b->neighbor_count++] = a;
    state.collisions->EnableCollision(a->collision_id, b->collision_id, false);
}

// Starts an impact from one or two balls, with bouncing allowed. Either pointer may be null, and
// resting balls are left out because they act as fixed obstacles.
void PropogateFrom(WonLevelMenuSimulation& state, Ball* a, Ball* b)
{
    // Full size although at most two balls start in it: PropogateCollisions uses the array as its
    // ring queue.
    Ball* list[kMaxBalls];
    unsigned count = 0;
    if (a && !a->resting)
        list[count++] = a;
    if (b && !b->resting)
        list[count++] = b;
    if (count)
        PropogateCollisions(state, list, count, false);
}

void Spawn(WonLevelMenuSimulation& state, CRandom& random)
{
    if (state.ball_count < kMaxBalls)
    {
        Ball& ball = state.balls[state.ball_count++];
        // For GetFloat values from 0 to 1 this spans the width less a touching radius on each
        // side: with x_extent 1, from about -0.933 to 0.933.
        ball.position.x = (state.x_extent - kMenuBallTouchingRadius) * 2 * (random.GetFloat() - 0.5);
        // About 0.54 above the top edge, so balls enter from out of view but still between the
        // side walls, which reach 1 above it.
        ball.position.y = 8 * kMenuBallTouchingRadius + state.y_extent;
        ball.velocity = CVector { 0, -0.5 };
        ball.smoothed_velocity = CVector { 0, 0 };
        ball.color = static_cast<uint8_t>(random.Get(static_cast<int>(state.color_count)));
        ball.resting = false;
        ball.neighbor_count = 0;
        state.collisions->SetObjectBounds(ball.collision_id, ball.position, kMenuBallTouchingRadius);
        state.collisions->SetObjectEnabled(ball.collision_id, true);
    }
    // Reset even when all balls are used; otherwise the next spawn would stay due at once and the
    // loop in MenuRunLogic would stop advancing time.
    state.spawn_timer = 0;
}

// Moves the balls by dt, drops contacts that have opened, then cancels speed pressing into those
// that remain and freezes balls that have come to a halt. dt must not run past the next contact,
// as nothing here looks for new ones.
void Advance(WonLevelMenuSimulation& state, double dt)
{
    state.spawn_timer += dt;
    // Drag leaves 80% of the velocity after one second, however the second is divided into steps.
    double k = std::pow(0.8, dt);
    for (unsigned i = 0; i < state.ball_count; ++i)
    {
        Ball& b = state.balls[i];
        if (b.resting)
            continue;
        // Position uses the velocity from before drag and gravity, because the contact times were
        // worked out for straight motion at that velocity.
        b.position.x += dt * b.velocity.x;
        b.position.y += dt * b.velocity.y;
        b.velocity.x = k * b.velocity.x;
        // Gravity of 0.5 against this drag levels the fall off at a speed of about 2.24.
        b.velocity.y = k * b.velocity.y - 0.5 * dt;
        b.smoothed_velocity.x = (1 - k) * b.smoothed_velocity.x + k * b.velocity.x;
        b.smoothed_velocity.y = (1 - k) * b.smoothed_velocity.y + k * b.velocity.y;
    }

    // Links form at a centre distance of 0.13333 but break only beyond 0.13467. The gap keeps
    // rounding from making and breaking a contact at every step.
    const double link2 = 4 * kMenuBallTouchingRadius * kMenuBallTouchingRadius;
    for (unsigned i = 0; i < state.ball_count; ++i)
    {
        Ball& b = state.balls[i];
        if (b.resting)
            continue;
        // The same margin applies to walls: with x_extent 1 the left contact begins at x =
        // -0.93333 and ends past -0.93267.
        if (b.touching[kLeftWall] && b.position.x > kMenuBallTouchingRadius - state.x_extent)
        {
            b.touching[kLeftWall] = false;
            state.collisions->EnableCollision(b.collision_id, state.wall_ids[kLeftWall], true);
        }
        if (b.touching[kRightWall] && b.position.x < state.x_extent - kMenuBallTouchingRadius)
        {
            b.touching[kRightWall] = false;
            state.collisions->EnableCollision(b.collision_id, state.wall_ids[kRightWall], true);
        }
        if (b.touching[kFloor] && b.position.y > kMenuBallTouchingRadius - state.y_extent)
        {
            b.touching[kFloor] = false;
            state.collisions->EnableCollision(b.collision_id, state.wall_ids[kFloor], true);
        }
        if (b.peg)
        {
            double dx = b.position.x - b.peg[0];
            double dy = b.position.y - b.peg[1];
            double reach = kMenuBallTouchingRadius + b.peg[2];
            if (dx * dx + dy * dy > reach * reach)
                b.peg = nullptr;
        }
        // Runs backwards because Unlink fills slot j with the last entry, which has then already
        // been checked.
        for (unsigned j = b.neighbor_count; j-- > 0;)
        {
            Ball* n = b.neighbors[j];
            double dx = b.position.x - n->position.x;
            double dy = b.position.y - n->position.y;
            if (dx * dx + dy * dy > link2)
                Unlink(state, &b, n);
        }
    }

    Ball* list[kMaxBalls];
    unsigned count = 0;
    for (unsigned i = 0; i < state.ball_count; ++i)
        if (!state.balls[i].resting)
            list[count++] = &state.balls[i];
    // Gravity has just pushed supported balls into their contacts; settling takes that speed out
    // without a bounce, so a heap can come to rest.
    if (count)
        PropogateCollisions(state, list, count, true);

    // Both the current and the blended speed must be tiny, so a ball that halts for an instant is
    // not frozen on that alone. Nothing here clears resting again.
    for (unsigned i = 0; i < state.ball_count; ++i)
    {
        Ball& b = state.balls[i];
        if (!b.resting && Dot(b.velocity, b.velocity) < kRestSpeed2
            && Dot(b.smoothed_velocity, b.smoothed_velocity) < kRestSpeed2)
            b.resting = true;
    }
}

// Time until the ball reaches the wall's limit; moving away counts as touching now.
double WallTime(const WonLevelMenuSimulation& state, const Ball& b, unsigned wall)
{
    switch (wall)
    {
    case kLeftWall:
        return (kRadius - state.x_extent - b.position.x) / b.velocity.x;
    case kRightWall:
        return (state.x_extent - kRadius - b.position.x) / b.velocity.x;
    default:
        return (kRadius - state.y_extent - b.position.y) / b.velocity.y;
    }
}
}

void LevelWonInitState(WonLevelMenuSimulation& state, const GameConfig& config, int width, int height)
{
    state.stage = config.stage;
    state.level = config.level;
    state.level_time = config.level_time;
    // Same colour rule as level generation, evaluated in signed arithmetic.
    long long colors = static_cast<long long>(config.stage) + 2LL * config.difficulty + 4;
    // Clamped to 5 through 12: stage 3 with difficulty 1 gives 3 + 2 + 4 = 9, while stage 10 with
    // difficulty 1 gives 16 and is cut to 12.
    state.color_count = colors <= 4 ? 5 : static_cast<uint32_t>(colors > 12 ? 12 : colors);

    state.collisions = new CKestrelCollisions(3, kObjectCount);
    int m = width < height ? width : height;
    if (m <= 0)
        m = 1;
    // The shorter side gets extent 1: a 1600 by 900 window gives x_extent 1.778 and y_extent 1.
    // The origin is the centre, so the view runs from minus to plus each extent.
    state.x_extent = double(width > 0 ? width : 1) / m;
    state.y_extent = double(height > 0 ? height : 1) / m;

    CKestrelCollisions& c = *state.collisions;
    c.EnableCollisionType(kBallObject, kBallObject, true);
    c.EnableCollisionType(kBallObject, kWallObject, true);
    c.EnableCollisionType(kBallObject, kPegObject, true);
    // Each ball's object carries its index as data, which MenuRunLogic uses to find the ball.
    // Balls are enabled only when Spawn brings them in.
    for (unsigned i = 0; i < kMaxBalls; ++i)
        state.balls[i].collision_id = c.AllocateObject(kBallObject, i, &state.balls[i]);

    double X = state.x_extent;
    double Y = state.y_extent;
    // Boxes one unit thick just outside the view: left, right and floor. There is no ceiling, as
    // balls come in from above.
    const CRect walls[3] = {
        CRect { -1 - X, -1 - Y, Y + 1, -X },
        CRect { X, -1 - Y, Y + 1, X + 1 },
        CRect { -1 - X, -1 - Y, -Y, X + 1 },
    };
    for (unsigned w = 0; w < 3; ++w)
    {
        state.wall_ids[w] = c.AllocateObject(kWallObject, w, nullptr);
        c.SetObjectBounds(state.wall_ids[w], walls[w]);
        c.SetObjectEnabled(state.wall_ids[w], true);
    }
    for (unsigned p = 0; p < WonLevelMenuSimulation::kPegCount; ++p)
    {
        unsigned id = c.AllocateObject(kPegObject, p, const_cast<double*>(kWallPositions[p]));
        c.SetObjectBounds(id, CPoint { kWallPositions[p][0], kWallPositions[p][1] }, kWallPositions[p][2]);
        c.SetObjectEnabled(id, true);
    }
}

void LevelWonFreeState(WonLevelMenuSimulation& state)
{
    delete state.collisions;
    state.collisions = nullptr;
}

// Works through a queue of balls, correcting each velocity against its contacts and queueing the
// ball again, along with moving neighbours it hit, until nothing changes. The list is overwritten
// as a ring; entries must be distinct. With settle set, walls, pegs and resting balls absorb the
// normal speed instead of returning 15% of it.
void PropogateCollisions(
    WonLevelMenuSimulation& state, WonLevelMenuSimulation::Ball** list, unsigned count, bool settle)
{
    // Cleared for every ball, not just the listed ones, since neighbours can join the queue later.
    for (unsigned i = 0; i < state.ball_count; ++i)
        state.balls[i].visits = 0;
    for (unsigned i = 0; i < count; ++i)
        list[i]->queued = true;

    unsigned head = 0;
    unsigned tail = count;
    while (head < tail)
    {
        // The queued flag keeps a ball from being in the queue twice, so at most 512 entries wait
        // and the ring cannot overwrite one still unread.
        Ball* b = list[head % kMaxBalls];
        ++head;
        b->queued = false;
        b->visits += 1;
        // Visit limits make the loop end: up to 7 visits a ball may bounce, from 8 to 10 it only
        // loses normal speed, and from the 11th it is stopped without being queued again.
        if (b->visits > 10)
        {
            b->velocity = CVector { 0, 0 };
            continue;
        }
        bool bounce = b->visits <= 7 && !settle;
        bool changed = false;

        if ((b->touching[kLeftWall] && b->velocity.x < 0) || (b->touching[kRightWall] && b->velocity.x > 0))
        {
            b->velocity.x = bounce ? -kBounce * b->velocity.x : 0;
            changed = true;
        }
        if (b->touching[kFloor] && b->velocity.y < 0)
        {
            b->velocity.y = bounce ? -kBounce * b->velocity.y : 0;
            changed = true;
        }

        if (b->peg)
        {
            CVector d { b->position.x - b->peg[0], b->position.y - b->peg[1] };
            if (Dot(d, b->velocity) < kApproach)
            {
                // Splits the velocity along the line from the peg and across it; only the part
                // along the line changes, so the ball slides round the peg.
                CVector u = CreateNormalizedVector(d);
                CVector t { u.y, -u.x };
                double vn = Dot(b->velocity, u);
                double vt = Dot(b->velocity, t);
                double n = bounce ? -kBounce * vn : 0;
                b->velocity = CVector { vt * t.x + n * u.x, vt * t.y + n * u.y };
                changed = true;
            }
        }

        for (unsigned j = 0; j < b->neighbor_count; ++j)
        {
            Ball* n = b->neighbors[j];
            CVector d { b->position.x - n->position.x, b->position.y - n->position.y };
            CVector rel { b->velocity.x - n->velocity.x, b->velocity.y - n->velocity.y };
            if (!(Dot(rel, d) < kApproach))
                continue;
            CVector u = CreateNormalizedVector(d);
            CVector t { u.y, -u.x };
            // All four components are read before either velocity is written, as the swap below
            // needs the old values of both balls.
            double bn = Dot(b->velocity, u);
            double nn = Dot(n->velocity, u);
            double bt = Dot(b->velocity, t);
            double nt = Dot(n->velocity, t);
            if (!n->resting && !n->queued)
            {
                list[tail % kMaxBalls] = n;
                ++tail;
                n->queued = true;
            }
            // A late visit drops this ball's normal speed and leaves the neighbour's velocity
            // alone, which takes energy out of chains that keep passing it round.
            if (b->visits > 7)
                b->velocity = CVector { bt * t.x, bt * t.y };
            else if (n->resting)
            {
                double k = settle ? 0 : -kBounce * bn;
                b->velocity = CVector { bt * t.x + k * u.x, bt * t.y + k * u.y };
            }
            else
            {
                // Equal masses swap their normal speeds without loss: -0.4 and 0.1 become 0.1 and
                // -0.4, and each keeps its sideways speed.
                b->velocity = CVector { bt * t.x + nn * u.x, bt * t.y + nn * u.y };
                n->velocity = CVector { nt * t.x + bn * u.x, nt * t.y + bn * u.y };
            }
            changed = true;
        }

        if (changed)
        {
            list[tail % kMaxBalls] = b;
            ++tail;
            b->queued = true;
        }
    }
}

void MenuRunLogic(WonLevelMenuSimulation& state, CRandom& random, double frameTime)
{
    CKestrelCollisions& c = *state.collisions;
    double remaining = frameTime;
    // The small threshold ends the loop despite rounding left over from subtracting the steps.
    while (remaining > 1e-9)
    {
        GameEvent event = { kEventNone, remaining, 0, 0 };
        // Offered before the sweeps below, so they need not reach past the next spawn, due 0.25
        // seconds after the last.
        UpdateGameEvent(event, kEventSpawn, 0.25 - state.spawn_timer, 0, 0);

        for (unsigned i = 0; i < state.ball_count; ++i)
        {
            const Ball& b = state.balls[i];
            CPoint to { b.position.x + b.velocity.x * event.time, b.position.y + b.velocity.y * event.time };
            c.SetObjectBounds(b.collision_id, b.position, to, kMenuBallTouchingRadius);
        }

        for (CKestrelCollisions::iterator it = c.begin(); it != c.end(); ++it)
        {
            std::pair<unsigned, unsigned> pair = *it;
            unsigned type = c.GetObjectType(pair.second);
            // The pair's first object is taken to be a ball; only the second one's type decides
            // how the contact time is found.
            unsigned ai = c.GetObjectData(pair.first);
            unsigned other = c.GetObjectData(pair.second);
            const Ball& a = state.balls[ai];
            if (type == kBallObject)
            {
                const Ball& b = state.balls[other];
                double t
                    = GetCollisionTime(a.position, a.velocity, b.position, b.velocity, kContactDistance2);
                UpdateGameEvent(event, kEventBallBall, t, ai, other);
            }
            else if (type == kWallObject)
            {
                double t = WallTime(state, a, other);
                // Moving away from a wall it already reaches: touching now.
                if (t < 0)
                    t = 0;
                UpdateGameEvent(event, kEventBallWall, t, ai, other);
            }
            else
            {
                const double* peg = kWallPositions[other];
                double reach = peg[2] + kRadius;
                double t = GetCollisionTime(
                    a.position, a.velocity, CPoint { peg[0], peg[1] }, CVector { 0, 0 }, reach * reach);
                UpdateGameEvent(event, kEventBallPeg, t, ai, other);
            }
        }

        double dt = event.time;
        // A contact due at once has dt 0: no time passes, but it is still recorded below.
        if (dt > 0)
            Advance(state, dt);

        switch (event.type)
        {
        case kEventSpawn:
            Spawn(state, random);
            break;
        case kEventBallBall:
        {
            Ball* a = &state.balls[event.ball_a];
            Ball* b = &state.balls[event.ball_b];
            // The link must exist before the impact spreads, because PropogateCollisions finds the
            // other ball through the neighbour list.
            Link(state, a, b);
            PropogateFrom(state, a, b);
            break;
        }
        case kEventBallWall:
        {
            Ball* a = &state.balls[event.ball_a];
            a->touching[event.ball_b] = true;
            c.EnableCollision(a->collision_id, state.wall_ids[event.ball_b], false);
            PropogateFrom(state, a, nullptr);
            break;
        }
        case kEventBallPeg:
        {
            Ball* a = &state.balls[event.ball_a];
            a->peg = kWallPositions[event.ball_b];
            PropogateFrom(state, a, nullptr);
            break;
        }
        default:
            break;
        }
        remaining -= dt;
    }

    // After 30 seconds the screen is done once at most 9 balls are still moving in view. Balls
    // above the top edge are not counted, so the continuing rain does not hold it up.
    if (state.screen_time > 30)
    {
        unsigned moving = 0;
        for (unsigned i = 0; i < state.ball_count; ++i)
        {
            const Ball& b = state.balls[i];
            if (!b.resting && b.position.y < state.y_extent + kRadius)
                ++moving;
        }
        if (moving <= 9)
            state.done = true;
    }
    state.screen_time += frameTime;
}
