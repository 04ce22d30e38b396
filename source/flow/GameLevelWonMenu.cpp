// The level-won screen and its rain of bubbles.
#include "GameLevelWonMenu.h"

#include "Game.h"
#include "GameDisplay.h"
#include "GameLogic.h"
#include "KestrelCollisions.h"
#include "KestrelConfiguration.h"
#include "KestrelEngine.h"
#include "KestrelUtility.h"
#include "WonScreenInput.h"
#include "util/Random.h"

#include <cmath>
#include <memory>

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

namespace LevelWonMenu
{
// The same twelve colours as the level, indexed from 0 here.
const double (&kBallColors)[12][3] = ::kBallColors;

void MenuEventHandler(void* data, unsigned code, void* payload)
{
    if (WonScreenEndsOn(code, payload))
        static_cast<WonLevelMenuState*>(data)->done = true;
}
}

namespace
{
typedef WonLevelMenuState::Ball Ball;

const unsigned kMaxBalls = WonLevelMenuState::kMaxBalls;
const unsigned kObjectCount = kMaxBalls + 3 + WonLevelMenuState::kPegCount;
const double kRadius = kMenuBallRadius;
// A symbol's half-size as a share of the ball's radius, as on the level's bubbles.
const double kSymbolShare = 0.675;
// Two balls touch when their centres are 2/15 apart.
const double kContactDistance2 = 0.017777777777777778;
const double kRestSpeed2 = 1e-10;
const double kApproach = -1e-10;
const double kBounce = 0.15;

// Broadphase object types: the balls meet each other, the walls and the pegs.
enum : uint8_t
{
    kBallObject = 0,
    kWallObject = 1,
    kPegObject = 2
};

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

void Unlink(WonLevelMenuState& state, Ball* a, Ball* b)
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

void Link(WonLevelMenuState& state, Ball* a, Ball* b)
{
    if (a->neighbor_count < 6)
        a->neighbors[a->neighbor_count++] = b;
    if (b->neighbor_count < 6)
        b->neighbors[b->neighbor_count++] = a;
    state.collisions->EnableCollision(a->collision_id, b->collision_id, false);
}

void PropogateFrom(WonLevelMenuState& state, Ball* a, Ball* b)
{
    Ball* list[kMaxBalls];
    unsigned count = 0;
    if (a && !a->resting)
        list[count++] = a;
    if (b && !b->resting)
        list[count++] = b;
    if (count)
        PropogateCollisions(state, list, count, false);
}

void Spawn(WonLevelMenuState& state, CRandom& random)
{
    if (state.ball_count < kMaxBalls)
    {
        Ball& ball = state.balls[state.ball_count++];
        ball.position.x = (state.x_extent - kMenuBallTouchingRadius) * 2 * (random.GetFloat() - 0.5);
        ball.position.y = 8 * kMenuBallTouchingRadius + state.y_extent;
        ball.velocity = CVector { 0, -0.5 };
        ball.smoothed_velocity = CVector { 0, 0 };
        ball.color = static_cast<uint8_t>(random.Get(static_cast<int>(state.color_count)));
        ball.resting = false;
        ball.neighbor_count = 0;
        state.collisions->SetObjectBounds(ball.collision_id, ball.position, kMenuBallTouchingRadius);
        state.collisions->SetObjectEnabled(ball.collision_id, true);
    }
    state.spawn_timer = 0;
}

void Advance(WonLevelMenuState& state, double dt)
{
    state.spawn_timer += dt;
    double k = std::pow(0.8, dt);
    for (unsigned i = 0; i < state.ball_count; ++i)
    {
        Ball& b = state.balls[i];
        if (b.resting)
            continue;
        b.position.x += dt * b.velocity.x;
        b.position.y += dt * b.velocity.y;
        b.velocity.x = k * b.velocity.x;
        b.velocity.y = k * b.velocity.y - 0.5 * dt;
        b.smoothed_velocity.x = (1 - k) * b.smoothed_velocity.x + k * b.velocity.x;
        b.smoothed_velocity.y = (1 - k) * b.smoothed_velocity.y + k * b.velocity.y;
    }

    const double link2 = 4 * kMenuBallTouchingRadius * kMenuBallTouchingRadius;
    for (unsigned i = 0; i < state.ball_count; ++i)
    {
        Ball& b = state.balls[i];
        if (b.resting)
            continue;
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
    if (count)
        PropogateCollisions(state, list, count, true);

    for (unsigned i = 0; i < state.ball_count; ++i)
    {
        Ball& b = state.balls[i];
        if (!b.resting && Dot(b.velocity, b.velocity) < kRestSpeed2
            && Dot(b.smoothed_velocity, b.smoothed_velocity) < kRestSpeed2)
            b.resting = true;
    }
}

// Time until the ball reaches the wall's limit; moving away counts as touching now.
double WallTime(const WonLevelMenuState& state, const Ball& b, unsigned wall)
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

void LevelWonInitState(WonLevelMenuState& state, const GameConfig& config, int width, int height)
{
    state.stage = config.stage;
    state.level = config.level;
    state.level_time = config.level_time;
    // Same colour rule as level generation, evaluated in signed arithmetic.
    long long colors = static_cast<long long>(config.stage) + 2LL * config.difficulty + 4;
    state.color_count = colors <= 4 ? 5 : static_cast<uint32_t>(colors > 12 ? 12 : colors);

    state.collisions = new CKestrelCollisions(3, kObjectCount);
    int m = width < height ? width : height;
    if (m <= 0)
        m = 1;
    state.x_extent = double(width > 0 ? width : 1) / m;
    state.y_extent = double(height > 0 ? height : 1) / m;

    CKestrelCollisions& c = *state.collisions;
    c.EnableCollisionType(kBallObject, kBallObject, true);
    c.EnableCollisionType(kBallObject, kWallObject, true);
    c.EnableCollisionType(kBallObject, kPegObject, true);
    for (unsigned i = 0; i < kMaxBalls; ++i)
        state.balls[i].collision_id = c.AllocateObject(kBallObject, i, &state.balls[i]);

    double X = state.x_extent;
    double Y = state.y_extent;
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
    for (unsigned p = 0; p < WonLevelMenuState::kPegCount; ++p)
    {
        unsigned id = c.AllocateObject(kPegObject, p, const_cast<double*>(kWallPositions[p]));
        c.SetObjectBounds(id, CPoint { kWallPositions[p][0], kWallPositions[p][1] }, kWallPositions[p][2]);
        c.SetObjectEnabled(id, true);
    }
}

void LevelWonFreeState(WonLevelMenuState& state)
{
    delete state.collisions;
    state.collisions = nullptr;
}

void PropogateCollisions(
    WonLevelMenuState& state, WonLevelMenuState::Ball** list, unsigned count, bool settle)
{
    for (unsigned i = 0; i < state.ball_count; ++i)
        state.balls[i].visits = 0;
    for (unsigned i = 0; i < count; ++i)
        list[i]->queued = true;

    unsigned head = 0;
    unsigned tail = count;
    while (head < tail)
    {
        Ball* b = list[head % kMaxBalls];
        ++head;
        b->queued = false;
        b->visits += 1;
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
            if (b->visits > 7)
                b->velocity = CVector { bt * t.x, bt * t.y };
            else if (n->resting)
            {
                double k = settle ? 0 : -kBounce * bn;
                b->velocity = CVector { bt * t.x + k * u.x, bt * t.y + k * u.y };
            }
            else
            {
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

void MenuRunLogic(WonLevelMenuState& state, CRandom& random, double frameTime)
{
    CKestrelCollisions& c = *state.collisions;
    double remaining = frameTime;
    while (remaining > 1e-9)
    {
        GameEvent event = { kEventNone, remaining, 0, 0 };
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

unsigned LevelWonNumberLayout(uint32_t level, double label[4], WonLevelMenuGlyph* glyphs)
{
    const double kLabelWidth = 0.296;
    const double kDigitWidth = 0.0740578125;
    const double kBottom = 0.18525;
    const double kTop = 0.31475;

    unsigned char digits[10];
    unsigned count = 0;
    uint64_t number = uint64_t(level) + 1;
    do
    {
        digits[count++] = static_cast<unsigned char>(number % 10);
        number /= 10;
    } while (number && count < 10);

    // Each further digit moves the label left by half a digit, so the whole stays centred.
    double x0 = count == 1 ? -0.20354335937499998 : -0.24057226562499998 - (count - 2) * kDigitWidth * 0.5;
    label[0] = x0;
    label[1] = kBottom;
    label[2] = x0 + kLabelWidth;
    label[3] = kTop;

    double x = x0 + kLabelWidth + 0.03702890625;
    for (unsigned i = 0; i < count; ++i)
    {
        unsigned char d = digits[count - 1 - i];
        glyphs[i] = WonLevelMenuGlyph { static_cast<unsigned char>(d / 5), static_cast<unsigned char>(d % 5),
            x, kBottom, x + kDigitWidth, kTop };
        x += kDigitWidth;
    }
    return count;
}

unsigned LevelWonTimeLayout(uint32_t seconds, WonLevelMenuGlyph* glyphs)
{
    const double kWidth = 0.071484375;
    const double kBottom = -0.2625;
    const double kTop = -0.1375;

    unsigned char minutes[10];
    unsigned count = 0;
    uint32_t m = seconds / 60;
    do
    {
        minutes[count++] = static_cast<unsigned char>(m % 10);
        m /= 10;
    } while (m);

    unsigned char cells[13][2];
    unsigned n = 0;
    for (unsigned i = count; i-- > 0;)
    {
        cells[n][0] = minutes[i] / 5;
        cells[n][1] = minutes[i] % 5;
        ++n;
    }
    cells[n][0] = 0; // the colon sits after the digits 0-4
    cells[n][1] = 5;
    ++n;
    unsigned char tens = static_cast<unsigned char>((seconds / 10) % 6);
    unsigned char units = static_cast<unsigned char>(seconds % 10);
    cells[n][0] = tens / 5;
    cells[n][1] = tens % 5;
    ++n;
    cells[n][0] = units / 5;
    cells[n][1] = units % 5;
    ++n;

    double x = n * kWidth * -0.5;
    for (unsigned i = 0; i < n; ++i)
    {
        glyphs[i] = WonLevelMenuGlyph { cells[i][0], cells[i][1], x, kBottom, x + kWidth, kTop };
        x += kWidth;
    }
    return n;
}

void DrawDigit(WonLevelMenuState& state, unsigned char digit, double x0, double y0, double x1, double y1)
{
    DrawDigit(
        state, static_cast<unsigned char>(digit / 5), static_cast<unsigned char>(digit % 5), x0, y0, x1, y1);
}

void DrawDigit(WonLevelMenuState& state, unsigned char row, unsigned char column, double x0, double y0,
    double x1, double y1)
{
    const double kCell = 36.6 / 256;
    kgl_draw_textured_quad(
        state.numbers_texture, x0, y0, x1, y1, kCell, 0.5, column * kCell, (1 - row) * 0.5);
}

void LevelWonDrawFrame(WonLevelMenuState& state)
{
    CScreenSize size = KestrelEngine_GetSize();
    int m = size.width < size.height ? size.width : size.height;
    kgl_ProjectionPushMatrix();
    kgl_ProjectionTranslate(size.width / 2, size.height / 2);
    kgl_ProjectionScale(m * 0.5);
    kgl_clear_screen();

    for (unsigned i = 0; i < state.ball_count; ++i)
    {
        const Ball& b = state.balls[i];
        kgl_color(LevelWonMenu::kBallColors[b.color % 12]);
        kgl_draw_textured_quad(state.bubble_texture, b.position.x - kRadius, b.position.y - kRadius,
            b.position.x + kRadius, b.position.y + kRadius, 1, 1, 0, 0);
        // Colour index c here is colour number c + 1 of the level, with the level's symbol.
        GameDrawSymbol(state.symbols_texture, static_cast<unsigned char>(b.color % 12 + 1), b.position.x,
            b.position.y, kRadius * kSymbolShare);
    }

    kgl_color();
    kgl_draw_textured_quad(state.picture_texture, -0.35, 0.075, 0.35, 0.425, 1, 1, 0, 0);

    double label[4];
    WonLevelMenuGlyph glyphs[13];
    unsigned n = LevelWonNumberLayout(state.level, label, glyphs);
    kgl_draw_textured_quad(state.label_texture, label[0], label[1], label[2], label[3], 1, 1, 0, 0);
    for (unsigned i = 0; i < n; ++i)
        DrawDigit(
            state, glyphs[i].row, glyphs[i].column, glyphs[i].x0, glyphs[i].y0, glyphs[i].x1, glyphs[i].y1);

    kgl_draw_textured_quad(state.completed_texture, -0.3418, -0.075, 0.3418, 0.05, 1, 1, 0, 0);

    n = LevelWonTimeLayout(state.level_time, glyphs);
    for (unsigned i = 0; i < n; ++i)
        DrawDigit(
            state, glyphs[i].row, glyphs[i].column, glyphs[i].x0, glyphs[i].y0, glyphs[i].x1, glyphs[i].y1);

    kgl_ProjectionPopMatrix();
}

void LevelWonLoadImages(WonLevelMenuState& state)
{
    state.bubble_bitmap = KestrelEngine_LoadBitmap("bubble");
    state.bubble_texture = KestrelEngine_CreateTexture(state.bubble_bitmap, true);
    state.picture_bitmap = KestrelEngine_LoadBitmap("levels", 256 * state.stage, 0, 256, 128);
    state.picture_texture = KestrelEngine_CreateTexture(state.picture_bitmap, true);
    state.numbers_bitmap = KestrelEngine_LoadBitmap("text_numbers");
    state.numbers_texture = KestrelEngine_CreateTexture(state.numbers_bitmap, true);
    state.label_bitmap = KestrelEngine_LoadBitmap("text_level");
    state.label_texture = KestrelEngine_CreateTexture(state.label_bitmap, true);
    state.completed_bitmap = KestrelEngine_LoadBitmap("text_completed");
    state.completed_texture = KestrelEngine_CreateTexture(state.completed_bitmap, true);
    if (config_get_bubble_symbols() == 1)
    {
        state.symbols_bitmap = KestrelEngine_LoadBitmap("bubble_symbols");
        state.symbols_texture = KestrelEngine_CreateTexture(state.symbols_bitmap, true);
    }
}

void LevelWonFreeImages(WonLevelMenuState& state)
{
    KestrelEngine_FreeTexture(state.bubble_texture);
    KestrelEngine_FreeBitmap(state.bubble_bitmap);
    KestrelEngine_FreeTexture(state.picture_texture);
    KestrelEngine_FreeBitmap(state.picture_bitmap);
    KestrelEngine_FreeTexture(state.numbers_texture);
    KestrelEngine_FreeBitmap(state.numbers_bitmap);
    KestrelEngine_FreeTexture(state.label_texture);
    KestrelEngine_FreeBitmap(state.label_bitmap);
    KestrelEngine_FreeTexture(state.completed_texture);
    KestrelEngine_FreeBitmap(state.completed_bitmap);
    KestrelEngine_FreeTexture(state.symbols_texture);
    KestrelEngine_FreeBitmap(state.symbols_bitmap);
    state.symbols_texture = nullptr;
    state.symbols_bitmap = nullptr;
}

void GameRunLevelWonMenu(GameConfig& config)
{
    CRandom random;
    // 512 balls and their links: too large for the session's stack frame.
    std::unique_ptr<WonLevelMenuState> holder(new WonLevelMenuState());
    WonLevelMenuState& state = *holder;

    CScreenSize size = KestrelEngine_GetSize();
    LevelWonInitState(state, config, size.width, size.height);
    KestrelEngine_MouseHide();

    LevelWonLoadImages(state);

    KestrelEngine_PushEventHandler(LevelWonMenu::MenuEventHandler, &state);
    while (!state.done && !Kestrel_WantsQuit())
    {
        MenuRunLogic(state, random, KestrelEngine_GetFrameDeltaTime() / 1000.0);
        KestrelEngine_BeginFrame();
        LevelWonDrawFrame(state);
        KestrelEngine_EndFrame();
        KestrelEngine_Idle();
    }
    KestrelEngine_PopEventHandler();

    LevelWonFreeImages(state);
    KestrelEngine_MouseShow();
    LevelWonFreeState(state);
}
