// The level selection screen: the ten levels of a stage on a turning carousel.
#include "GameLevelMenu.h"

#include "Game.h"
#include "GameCarousel.h"
#include "GameRecordings.h"
#include "GameWatchRun.h"
#include "KestrelEngine.h"
#include "KestrelScreen.h"
#include "KestrelUtilityText.h"
#include "Language.h"
#include "string/format.h"

#include <cmath>

// Lets the player pick one of a stage's ten levels. GameRunLevelMenu fills a state from the
// config, makes the pictures and text lines once, runs the screen until `done` is set, then frees
// everything and writes the chosen level back. Input only sets flags in the state; the step
// callback acts on them through StepMenu, and DrawMenu reads the result. Levels count from 0 here
// and from 1 on the screen, and stage * 10 + level is the index compared with max_level and used
// for the best times.
static const unsigned kLevelCount = 10;
static const double kDigitCellWidth = 36.6 / 256;

std::string LevelMenuProgressText(
    unsigned stage, unsigned level, unsigned max_level, const int32_t* high_scores)
{
    const unsigned index = stage * 10 + level;
    // The 0-based number of a level is also the shown number of the one before it: for level 3,
    // shown as Level 4, the text asks for Level 3 first.
    if (index > max_level)
        return Format(Translate("Complete Level %1 First"), level);
    if (index == max_level)
        return std::string();
    // A time of 0 means that none is stored, and a missing table is treated the same way.
    const int b = high_scores ? high_scores[index] : 0;
    if (b == 0)
        return Translate("Best Time: --unavailable--");
    // Seconds become m:ss, with the tens digit worked out separately so that a zero is kept: 83
    // gives 1, 2 and 3, and 605 gives 10, 0 and 5.
    return Format(Translate("Best Time: %1:%2%3"), b / 60, (b / 10) % 6, b % 10);
}

// The picture holds two rows of five cells. Digits 0 to 4 use the row at texture offset 0.5 and 5
// to 9 the row at 0; digit 7 is column 2 of the latter. A value above 9 would point outside these
// cells.
void DrawDigit(LevelMenuState& state, unsigned char digit, double x0, double y0, double x1, double y1)
{
    kgl_draw_textured_quad(state.numbers_texture, x0, y0, x1, y1, kDigitCellWidth, 0.5,
        (digit % 5) * kDigitCellWidth, (1 - digit / 5) * 0.5);
}

namespace LevelMenu
{
void MenuEventHandler(void* data, unsigned code, void* payload)
{
    // The watch button gets the event first because ButtonAt does not know it; a mouse event it
    // takes must not reach the other four.
    LevelMenuState& state = *(LevelMenuState*)data;
    // W, or down on the pad's d-pad, watches the best run of the level in front; so does its button.
    if (!Carousel::HandleWatchEvent(state.watch_button, state.watch_requested, code, payload))
        Carousel::HandleEvent(state, code, payload);
}

void LayoutWatchButton(LevelMenuState& state)
{
    Carousel::LayoutWatchButton(state.watch_button);
}
}

namespace
{
// Ten levels a ninth of a turn apart, half a second a step; open up to the furthest level unlocked.
struct LevelCarousel
{
    static constexpr unsigned kEntryCount = kLevelCount;
    // At 60 frames a second a frame adds 1/30, so a turn takes 30 frames.
    static double Advance(double s) { return s * 2; }
    static double Turn(uint32_t entry) { return entry / 9.0; }
    static bool ContinueEnabled(const LevelMenuState& state)
    {
        // The comparison includes max_level, the next level to win. With max_level 23, entries 0
        // to 3 of stage 2 can be played. The arrows still reach the locked ones, but Continue is
        // off there.
        return state.stage * 10 + state.current <= state.max_level;
    }
};
}

// Centres the word, a gap of half a digit and the number on x as one group, so a two-digit number
// moves the word to the left. P is half the width of the level's picture. For P = 100 and level 10
// the group is about 137 wide, well inside the picture's 200. Two digits are enough, since the
// highest number is 10.
static void DrawLabel(LevelMenuState& state, unsigned level, double x, double y, double P)
{
    const double Q = 0.37 * P;
    const double dw = Q * 36.6 / 64;
    const double lw = Q * 640 / 280;
    const unsigned number = level + 1;
    const unsigned digits = number >= 10 ? 2 : 1;
    const double width = lw + dw / 2 + dw * digits;
    const double x0 = x - width / 2;
    const double y0 = y - Q / 2;
    const double y1 = y + Q / 2;
    kgl_draw_textured_quad(state.label_texture, x0, y0, x0 + lw, y1, 1, 1, 0, 0);
    double dx = x0 + lw + dw / 2;
    if (digits == 2)
    {
        DrawDigit(state, (unsigned char)(number / 10), dx, y0, dx + dw, y1);
        dx += dw;
    }
    DrawDigit(state, (unsigned char)(number % 10), dx, y0, dx + dw, y1);
}

static void DrawMenu(LevelMenuState& state)
{
    const CScreenSize size = KestrelEngine_GetSize();
    const int m = size.width < size.height ? size.width : size.height;
    const int cx = size.width / 2;
    const int cy = size.height / 2;
    const int y0 = (size.height - m) / 2;
    const int u = m / 20;

    kgl_clear_screen();

    Carousel::DrawLineAndButtons(state, state.text_textures, cx, y0, u);
    // The button is hidden, not dimmed, when it cannot be used. It is enabled only if its texture
    // exists, so the texture is there to draw.
    if (state.watch_button.enabled)
        DrawButton(state.watch_texture, state.watch_button, true);

    const double M = m;
    for (unsigned i = 0; i < kLevelCount; ++i)
    {
        // The factor 0.85 spreads the ten levels over 306 degrees: neighbours are 34 degrees
        // apart, and 54 degrees stay open between the last and the first. The entry whose Turn
        // equals the rotation has angle 0 and stands in front.
        const double angle = (i / 9.0 - state.rotation) * 0.85 * 2 * M_PI;
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        // Size stands in for depth: k is 1 in front and 0.52 at the back. The front picture sits
        // 0.175 M below the centre, the rearmost 0.305 M above it.
        const double k = 0.24 * c + 0.76;
        const double P = 0.13 * k * M;
        const double x = cx + s * (k + 0.2) * 0.4 * M;
        const double y = cy + 0.125 * M - 0.25 * (k + 0.2) * M * c;
        double g = 0.5;
        if (i == state.current)
            g = 0.5 + 0.5 * (1 - state.transition);
        // Added to the value above, so that the brightness passes from one entry to the other. A
        // quarter into a turn the old one has 0.875 and the new one 0.625; at rest both tests hit
        // the same entry and give 1.
        if (i == state.target)
            g += 0.5 * state.transition;
        // DrawLabel sets no colour of its own, so the label and digits take this brightness too.
        kgl_color(g, g, g);
        Texture* picture
            = state.stage * 10 + i > state.max_level ? state.grey_picture_texture : state.picture_texture;
        kgl_draw_textured_quad(picture, x - P, y - P / 2, x + P, y + P / 2, 1, 1, 0, 0);
        DrawLabel(state, i, x, y, P);
    }
}

bool GameRunLevelMenu(GameConfig& config)
{
    LevelMenuState state {};
    state.stage = config.stage;
    state.max_level = config.max_level;
    state.high_scores = config.high_scores;
    // A level past the end starts on the last entry, which keeps the index inside the arrays of
    // ten.
    state.current = config.level < kLevelCount ? config.level : kLevelCount - 1;

    CarouselLoadButtons(state);

    KestrelEngine_LoadPicture(
        state.picture_bitmap, state.picture_texture, "levels", state.stage * 256, 0, 256, 128);
    // The grey copy turns grey before its texture is made of it.
    state.grey_picture_bitmap = KestrelEngine_LoadBitmap("levels", state.stage * 256, 0, 256, 128);
    KestrelEngine_MakeBitmapMonochrome(state.grey_picture_bitmap);
    state.grey_picture_texture = KestrelEngine_CreateTexture(state.grey_picture_bitmap, true);
    KestrelEngine_LoadPicture(state.numbers_bitmap, state.numbers_texture, "text_numbers");
    KestrelEngine_LoadPicture(state.label_bitmap, state.label_texture, "text_level");

    for (unsigned i = 0; i < kLevelCount; ++i)
    {
        const std::string text = LevelMenuProgressText(state.stage, i, state.max_level, state.high_scores);
        // The next level to win has no line; its bitmap and texture pointers stay null from the
        // zero-filled state.
        if (text.empty())
            continue;
        state.text_bitmaps[i] = CreateTextBitmap(text.c_str(), 512, 32);
        state.text_textures[i] = KestrelEngine_CreateTexture(state.text_bitmaps[i], false);
    }

    bool anyBestRun = false;
    for (unsigned i = 0; i < kLevelCount; ++i)
    {
        // Recordings are looked up only for levels with a best time, and once before the loop, so
        // that the steps need only read the flags.
        state.best_runs[i] = state.high_scores && state.high_scores[state.stage * 10 + i] != 0
            && GameRecordings_HasBestRun(unsigned(config.difficulty), state.stage, i);
        anyBestRun = anyBestRun || state.best_runs[i];
    }
    // Without any best run the texture stays null, which keeps the watch button disabled for the
    // whole screen.
    if (anyBestRun)
    {
        state.watch_bitmap = CreateButtonBitmap(Translate("Watch best run"));
        state.watch_texture = KestrelEngine_CreateTexture(state.watch_bitmap, true);
    }

    Carousel::LayoutButtons(state);
    LevelMenu::LayoutWatchButton(state);
    // Equal current and target mean that no turn is under way. With target left at 0, a start on
    // level 5 would begin by turning away from it.
    state.target = state.current;
    state.rotation = LevelCarousel::Turn(state.current);
    KestrelEngine_RunScreen(
        LevelMenu::MenuEventHandler, &state, KestrelScreenOrder::kStepFirst, [&] { return state.done; },
        [&](double seconds)
        {
            Carousel::StepMenu<LevelCarousel>(state, seconds);
            LevelMenu::LayoutWatchButton(state);
            // `enabled` is still the value from the previous frame, the one the player saw. Even
            // if StepMenu has just begun a turn, `current` is still the level in front then, as
            // only `target` has moved.
            if (state.watch_requested && state.watch_button.enabled)
            {
                // A key can start the run while the mouse holds the button down, so the press is
                // cleared here.
                state.watch_button.pressed = false;
                GameWatchBestRun(config, state.current);
            }
            state.watch_requested = false;
            // Set after StepMenu so that it matches the entry now in front; during a turn the
            // button is off.
            state.watch_button.enabled
                = state.current == state.target && state.best_runs[state.current] && state.watch_texture;
        },
        [&] { DrawMenu(state); });
    KestrelEngine_FreePicture(state.watch_bitmap, state.watch_texture);

    CarouselFreeButtons(state);
    KestrelEngine_FreePicture(state.picture_bitmap, state.picture_texture);
    KestrelEngine_FreePicture(state.grey_picture_bitmap, state.grey_picture_texture);
    KestrelEngine_FreePicture(state.numbers_bitmap, state.numbers_texture);
    KestrelEngine_FreePicture(state.label_bitmap, state.label_texture);
    for (unsigned i = 0; i < kLevelCount; ++i)
        KestrelEngine_FreePicture(state.text_bitmaps[i], state.text_textures[i]);

    // Written for Abort too, so the level last in front is remembered.
    config.level = state.current;
    return state.result;
}
