// Drawing of a level in play: the world turned under a fixed dropper, its queue and the counter.
#include "GameDisplay.h"

#include "GameConfig.h"
#include "GameLogic.h"
#include "GameSoundCues.h"
#include "KestrelConfiguration.h"
#include "KestrelEngine.h"
#include "KestrelMacSound.h"
#include "LevelPreview.h"
#include "ui/Geometry.h"
#include "ui/Image.h"

#include <cmath>

const double kBallColors[12][3] = {
    { 0.65, 0.09, 0.09 },
    { 0.2, 0.8, 0.2 },
    { 0.08, 0.1, 0.85 },
    { 0.85, 0.85, 0.1 },
    { 0.62, 0.32, 0.72 },
    { 0.9, 0.45, 0.0 },
    { 0.1, 0.6, 1.0 },
    { 0.66, 0.53, 0.24 },
    { 0.8, 0.8, 0.8 },
    { 0.98, 0.55, 0.55 },
    { 0.4, 0.2, 0.1 },
    { 0.4, 0.4, 0.4 },
};

// Placement of the fixed elements, in units of the screen frame (many are multiples of 1/660).
static const double kDispenserLeft = -0.16893939393939397;
static const double kDispenserBottom = 0.156060606060606;
static const double kDispenserRight = 0.025000000000000005;
static const double kDispenserTop = 0.35;
static const double kDigitWidth = 0.01559659090909091;
static const double kCounterCentre = -0.05303030303030304;
static const double kCounterBottom = 0.26439393939393935;
static const double kCounterTop = 0.29166666666666663;
static const double kDigitCellWidth = 36.6 / 256;
static const double kQueueCentreY = 0.35;
static const double kQueueRadius = 0.14393939393939395;
// The symbol sheet's grid, and a symbol's half-size on every bubble.
static const unsigned kSymbolColumns = 4;
static const unsigned kSymbolRows = 3;
static const double kSymbolHalf = 0.0135;
// The stars-left counter: the star's size, the gap before its number and the margin to the window's edge.
static const double kStarsLeftStar = 0.036;
static const double kStarsLeftGap = 0.004;
static const double kStarsLeftMargin = 0.02;

// A colour number beyond the table (from an odd difficulty setting) wraps round it instead of reading past
// it.
static const double* BallColor(unsigned char color)
{
    return kBallColors[(color - 1) % 12];
}

void GameDisplayPreparePictures()
{
    std::vector<std::string> names = { "bubble", "star", "backgrounds", "center", "dispenser", "text_numbers" };
    if (config_get_bubble_symbols() == 1)
        names.push_back("bubble_symbols");
    KeepPngImages(names);
}

void GameDisplayReleasePictures()
{
    ReleasePngImages();
}

void GameDisplayInitState(GameState& state, CRandom& random, const GameConfig& config)
{
    (void)random;
    KestrelEngine_MouseDeltaOn();

    state.bubble_bitmap = KestrelEngine_LoadBitmap("bubble");
    state.bubble_texture = KestrelEngine_CreateTexture(state.bubble_bitmap, true);
    state.star_bitmap = KestrelEngine_LoadBitmap("star");
    state.star_texture = KestrelEngine_CreateTexture(state.star_bitmap, true);
    state.background_bitmap = KestrelEngine_LoadBitmap("backgrounds", config.stage * 256, 0, 256, 256);
    state.background_texture = KestrelEngine_CreateTexture(state.background_bitmap, false);
    state.center_bitmap = KestrelEngine_LoadBitmap("center");
    state.center_texture = KestrelEngine_CreateTexture(state.center_bitmap, true);
    state.dispenser_bitmap = KestrelEngine_LoadBitmap("dispenser");
    state.dispenser_texture = KestrelEngine_CreateTexture(state.dispenser_bitmap, true);
    state.numbers_bitmap = KestrelEngine_LoadBitmap("text_numbers");
    state.numbers_texture = KestrelEngine_CreateTexture(state.numbers_bitmap, true);
    if (config_get_bubble_symbols() == 1)
    {
        state.symbols_bitmap = KestrelEngine_LoadBitmap("bubble_symbols");
        state.symbols_texture = KestrelEngine_CreateTexture(state.symbols_bitmap, true);
    }

    state.bounce_sound = KestrelSound_LoadWAVResource("bounce");
    state.fire_sound = KestrelSound_LoadWAVResource("fire");
    state.pop_sound = KestrelSound_LoadWAVResource("pop");
    state.star_sound = KestrelSound_LoadWAVResource("star");
}

void GameDrawBall(GameState& state, unsigned char color, CPoint position, double scale, bool star)
{
    // Colour 0 marks the world's own balls, which the centre picture covers.
    if (color == 0 || !(scale > 0))
        return;
    kgl_PushMatrix();
    kgl_Translate(position.x, position.y);
    if (scale != 1)
        kgl_Scale(scale);
    kgl_color(BallColor(color));
    kgl_draw_textured_quad(state.bubble_texture, -0.02, -0.02, 0.02, 0.02, 1, 1, 0, 0);
    if (star)
    {
        kgl_color();
        kgl_draw_textured_quad(state.star_texture, -0.016, -0.016, 0.016, 0.016, 1, 1, 0, 0);
    }
    if (state.symbols_texture)
    {
        // Upright on the screen however the world turns, so a plus never reads as a cross; on a star's
        // bubble it is as large as anywhere, over the star, whose light makes the dark symbol stand out
        // and whose points still show round it.
        kgl_Rotate(-360 * state.dropper_angle);
        GameDrawSymbol(state.symbols_texture, color, 0, 0, kSymbolHalf);
    }
    kgl_PopMatrix();
}

bool GameSymbolCell(unsigned char color, unsigned& column, unsigned& row)
{
    if (color == 0)
        return false;
    const unsigned index = (color - 1u) % 12u;
    column = index % kSymbolColumns;
    row = index / kSymbolColumns;
    return true;
}

void GameDrawSymbol(const Texture* symbols, unsigned char color, double x, double y, double half)
{
    unsigned column, row;
    if (!symbols || !GameSymbolCell(color, column, row))
        return;
    // Bitmaps are stored bottom-up: the top row of cells is the top of the texture.
    const double width = 1.0 / kSymbolColumns, height = 1.0 / kSymbolRows;
    kgl_color();
    kgl_draw_textured_quad(symbols, x - half, y - half, x + half, y + half, width, height, column * width,
        (kSymbolRows - 1 - row) * height);
}

// The newest burst and star the sounds were placed by, across frames.
static GameSoundTracker gSoundTracker;

static void PlayRequestedSounds(GameState& state)
{
    const CScreenSize size = KestrelEngine_GetSize();
    const GameSoundCues cues
        = GameSoundReadCues(state, gSoundTracker, size.height > 0 ? double(size.width) / size.height : 0.0);
    // However many events asked for a sound this frame, it plays once: placed where they happened, the
    // pop as big as the frame's bursts.
    if (state.play_star)
    {
        KestrelSound_PlaySoundAt(state.star_sound, kSoundGroupEffects, 1.0, cues.star_pan);
        state.play_star = false;
    }
    if (state.play_pop)
    {
        KestrelSound_PlaySoundAt(state.pop_sound, kSoundGroupEffects, cues.pop_gain, cues.pop_pan);
        state.play_pop = false;
    }
    if (state.play_fire)
    {
        KestrelSound_PlaySound(state.fire_sound, kSoundGroupEffects);
        state.play_fire = false;
    }
    if (state.play_bounce)
    {
        KestrelSound_PlaySound(state.bounce_sound, kSoundGroupBounces);
        state.play_bounce = false;
    }
}

// The view eases toward the dropper's target by a share of the distance each step and so never gets
// there: the picture would creep for ever. Within half a device pixel of the target the target is
// drawn, and a still level comes to rest on screen; the state itself eases on as before.
static double ShownDropperDistance(const GameState& state, const CScreenSize& size)
{
    const double pixels = std::fabs(state.dropper_distance - state.dropper_target) * (5 * size.height / 3)
        * KestrelEngine_GetPixelScale();
    return pixels < 0.5 ? state.dropper_target : state.dropper_distance;
}

static void SetWorldFrame(const GameState& state, double distance)
{
    kgl_ProjectionPushMatrix();
    kgl_ProjectionTranslate(0, -distance);
    kgl_ProjectionRotate(360 * state.dropper_angle);
}

// Draws the digits of value from x0 rightwards in the counter's band; returns the width drawn.
static double DrawDigits(GameState& state, unsigned value, double x0)
{
    char digits[16];
    unsigned n = 0;
    do
    {
        digits[n++] = (char)(value % 10);
        value /= 10;
    } while (value != 0);

    for (unsigned i = 0; i < n; ++i)
    {
        const unsigned digit = (unsigned)digits[n - 1 - i];
        kgl_draw_textured_quad(state.numbers_texture, x0 + i * kDigitWidth, kCounterBottom,
            x0 + (i + 1) * kDigitWidth, kCounterTop, kDigitCellWidth, 0.5, (digit % 5) * kDigitCellWidth,
            (1 - digit / 5) * 0.5);
    }
    return n * kDigitWidth;
}

static void DrawCounter(GameState& state)
{
    kgl_color(0.5, 0.5, 0.5);
    DrawDigits(
        state, state.bubbles_remaining, GameNumberWidth(state.bubbles_remaining) * -0.5 + kCounterCentre);
}

double GameNumberWidth(unsigned value)
{
    unsigned n = 1;
    while (value >= 10)
    {
        value /= 10;
        ++n;
    }
    return n * kDigitWidth;
}

CRect GameStarsLeftRect(const CScreenSize& size, unsigned stars)
{
    // In the top corner right of the dropper, level with the bubble counter: the dropper sits at the
    // outermost bubble below it, so that band is above the disc; a narrow window keeps it clear of the
    // dropper's picture.
    const double right = 0.3 * size.width / (size.height > 0 ? size.height : 1) - kStarsLeftMargin;
    const double width = kStarsLeftStar + kStarsLeftGap + GameNumberWidth(stars);
    double left = right - width;
    if (left < kDispenserRight + kStarsLeftMargin)
        left = kDispenserRight + kStarsLeftMargin;
    const double middle = 0.5 * (kCounterBottom + kCounterTop);
    return CRect { left, middle - 0.5 * kStarsLeftStar, middle + 0.5 * kStarsLeftStar, left + width };
}

static void DrawStarsLeft(GameState& state, const CScreenSize& size)
{
    const CRect r = GameStarsLeftRect(size, state.stars_remaining);
    kgl_color();
    kgl_draw_textured_quad(
        state.star_texture, r.min_x, r.min_y, r.min_x + kStarsLeftStar, r.max_y, 1, 1, 0, 0);
    kgl_color(1, 0.9, 0.55);
    DrawDigits(state, state.stars_remaining, r.min_x + kStarsLeftStar + kStarsLeftGap);
    kgl_color();
}

// The part of the world in view, to skip the many balls of a big level that lie wholly outside the
// window: they would be clipped anyway, but their calls cost more than the visible ones.
struct ViewBounds
{
    ViewBounds(const GameState& state, const CScreenSize& size, double shownDistance)
    {
        const double scale = 5 * size.height / 3;
        const int left = size.width / 2, bottom = size.height / 2;
        // Two pixels of slack cover the single-precision matrices of the drawing.
        half_width = ((left > size.width - left ? left : size.width - left) + 2) / scale;
        half_height = ((bottom > size.height - bottom ? bottom : size.height - bottom) + 2) / scale;
        const double angle = kTwoPi * state.dropper_angle;
        c = std::cos(angle);
        s = std::sin(angle);
        distance = shownDistance;
    }

    // True if a square of the given half-size around the world point may touch the window.
    bool Sees(const CPoint& p, double half_size) const
    {
        const double x = c * p.x - s * p.y;
        const double y = s * p.x + c * p.y - distance;
        return std::fabs(x) <= half_width + half_size && std::fabs(y) <= half_height + half_size;
    }

    double half_width, half_height, c, s, distance;
};

// The landing mark: a faint ghost of the bubble in the nozzle inside a ring of dashes, the ring
// sparking outward where the drop would burst its group. Nothing in it moves by itself, so a still
// level stays a still picture.
static void DrawLandingMark(GameState& state, const LandingPrediction& mark, double lineWidth)
{
    const double* color = BallColor(state.dropper_queue[0].color);
    kgl_PushMatrix();
    kgl_Translate(mark.position.x, mark.position.y);
    kgl_color(color[0], color[1], color[2], 0.35);
    kgl_draw_textured_quad(state.bubble_texture, -0.02, -0.02, 0.02, 0.02, 1, 1, 0, 0);
    const bool bursts = mark.outcome == LandingPrediction::kBursts;
    kgl_color(1, 1, 1, bursts ? 0.9 : 0.7);
    const int dashes = 12;
    const double radius = 0.0205;
    for (int i = 0; i < dashes; ++i)
    {
        // Each dash covers half of its twelfth of the circle.
        const double a0 = kTwoPi * i / dashes, a1 = kTwoPi * (i + 0.5) / dashes;
        kgl_draw_line(radius * std::cos(a0), radius * std::sin(a0), radius * std::cos(a1),
            radius * std::sin(a1), lineWidth);
        if (bursts)
        {
            const double a = 0.5 * (a0 + a1);
            kgl_draw_line(0.025 * std::cos(a), 0.025 * std::sin(a), 0.031 * std::cos(a), 0.031 * std::sin(a),
                lineWidth);
        }
    }
    kgl_PopMatrix();
}

void GameDisplayDrawFrame(GameState& state, const LandingPrediction* mark)
{
    PlayRequestedSounds(state);

    const CScreenSize size = KestrelEngine_GetSize();
    const double distance = ShownDropperDistance(state, size);
    const ViewBounds view(state, size, distance);
    kgl_ProjectionPushMatrix();
    kgl_ProjectionTranslate(size.width / 2, size.height / 2);
    kgl_ProjectionScale(5 * size.height / 3);

    // The background tile turns and moves with the world.
    SetWorldFrame(state, distance);
    kgl_color();
    kgl_draw_textured_quad(state.background_texture, -2, -2, 2, 2, 8, 8, 0, 0);
    kgl_ProjectionPopMatrix();

    kgl_color();
    kgl_draw_textured_quad(state.dispenser_texture, kDispenserLeft, kDispenserBottom, kDispenserRight,
        kDispenserTop, 0.99, 0.99, 0, 0);

    DrawCounter(state);
    DrawStarsLeft(state, size);

    SetWorldFrame(state, distance);
    for (unsigned i = 0; i < state.burst_count; ++i)
    {
        const GameState::PoppedBall& burst = state.bursts[i];
        if (view.Sees(burst.position, 0.02))
            GameDrawBall(state, burst.color, burst.position, 1 - burst.progress, false);
    }
    for (unsigned i = 0; i < state.ball_count; ++i)
    {
        const GameState::Ball& ball = *state.balls[i];
        if (view.Sees(ball.position, 0.02))
            GameDrawBall(state, ball.color, ball.position, 1, ball.has_star);
    }
    if (mark && state.dropper_count > 0 && view.Sees(mark->position, 0.032))
    {
        // Lines are as wide in device pixels as a tenth of a bubble's radius, and never thinner than one.
        const double lineWidth = 0.002 * (5 * size.height / 3) * KestrelEngine_GetPixelScale();
        DrawLandingMark(state, *mark, lineWidth < 1 ? 1 : lineWidth);
    }
    for (unsigned i = 0; i < state.freed_star_count; ++i)
    {
        const GameState::FreedStar& star = state.freed_stars[i];
        const double s = (star.progress + 1) * 0.8 * 0.02;
        if (!view.Sees(star.position, s))
            continue;
        kgl_PushMatrix();
        kgl_Translate(star.position.x, star.position.y);
        kgl_color(1, 1, 1, 1 - star.progress);
        kgl_draw_textured_quad(state.star_texture, -s, -s, s, s, 1, 1, 0, 0);
        kgl_PopMatrix();
    }
    kgl_color();
    kgl_draw_textured_quad(state.center_texture, -0.06, -0.06, 0.06, 0.06, 1, 1, 0, 0);
    kgl_ProjectionPopMatrix();

    // The queue travels a quarter circle round (0, 0.35) from its entry to the nozzle.
    for (unsigned k = 0; k < state.dropper_count; ++k)
    {
        const GameState::QueuedBall& queued = state.dropper_queue[k];
        kgl_ProjectionPushMatrix();
        kgl_ProjectionTranslate(0, kQueueCentreY);
        kgl_ProjectionRotate(90 * queued.position);
        kgl_ProjectionTranslate(-kQueueRadius, 0);
        if (queued.color != 0)
            kgl_color(BallColor(queued.color));
        kgl_draw_textured_quad(state.bubble_texture, -0.02, -0.02, 0.02, 0.02, 1, 1, 0, 0);
        if (state.symbols_texture)
        {
            kgl_PushMatrix();
            kgl_Rotate(-90 * queued.position);
            GameDrawSymbol(state.symbols_texture, queued.color, 0, 0, kSymbolHalf);
            kgl_PopMatrix();
        }
        kgl_ProjectionPopMatrix();
    }

    kgl_ProjectionPopMatrix();
}

void GameDisplayFreeState(GameState& state)
{
    KestrelEngine_FreeTexture(state.bubble_texture);
    KestrelEngine_FreeBitmap(state.bubble_bitmap);
    KestrelEngine_FreeTexture(state.star_texture);
    KestrelEngine_FreeBitmap(state.star_bitmap);
    KestrelEngine_FreeTexture(state.background_texture);
    KestrelEngine_FreeBitmap(state.background_bitmap);
    KestrelEngine_FreeTexture(state.center_texture);
    KestrelEngine_FreeBitmap(state.center_bitmap);
    KestrelEngine_FreeTexture(state.dispenser_texture);
    KestrelEngine_FreeBitmap(state.dispenser_bitmap);
    KestrelEngine_FreeTexture(state.numbers_texture);
    KestrelEngine_FreeBitmap(state.numbers_bitmap);
    KestrelEngine_FreeTexture(state.symbols_texture);
    KestrelEngine_FreeBitmap(state.symbols_bitmap);
    state.symbols_texture = nullptr;
    state.symbols_bitmap = nullptr;
    state.bubble_texture = state.star_texture = state.background_texture = nullptr;
    state.center_texture = state.dispenser_texture = state.numbers_texture = nullptr;
    state.bubble_bitmap = state.star_bitmap = state.background_bitmap = nullptr;
    state.center_bitmap = state.dispenser_bitmap = state.numbers_bitmap = nullptr;

    KestrelSound_FreeSound(state.bounce_sound);
    KestrelSound_FreeSound(state.fire_sound);
    KestrelSound_FreeSound(state.pop_sound);
    KestrelSound_FreeSound(state.star_sound);
    state.bounce_sound = state.fire_sound = state.pop_sound = state.star_sound = nullptr;

    KestrelEngine_MouseDeltaOff();
}
