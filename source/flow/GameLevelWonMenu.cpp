// The level-won screen and its rain of bubbles.
#include "GameLevelWonMenu.h"

#include "Game.h"
#include "GameDisplay.h"
#include "KestrelConfiguration.h"
#include "KestrelEngine.h"
#include "KestrelScreen.h"
#include "WonScreenInput.h"
#include "util/Random.h"

#include <memory>

namespace LevelWonMenu
{
// The same twelve colours as the level, indexed from 0 here.
const double (&kBallColors)[12][3] = ::kBallColors;

// Setting `done` is all it takes: GameRunLevelWonMenu hands that flag to the screen loop as its
// end condition.
void MenuEventHandler(void* data, unsigned code, void* payload)
{
    if (WonScreenEndsOn(code, payload))
        static_cast<WonLevelMenuState*>(data)->done = true;
}
}

namespace
{
typedef WonLevelMenuState::Ball Ball;

const double kRadius = kMenuBallRadius;
// A symbol's half-size as a share of the ball's radius, as on the level's bubbles.
const double kSymbolShare = 0.675;
}

// Lays the word picture and the number out as one centred row. The digits are taken from the units
// upwards, so they are collected first and written to `glyphs` in reverse.
unsigned LevelWonNumberLayout(uint32_t level, double label[4], WonLevelMenuGlyph* glyphs)
{
    const double kLabelWidth = 0.296;
    const double kDigitWidth = 0.0740578125;
    const double kBottom = 0.18525;
    const double kTop = 0.31475;

    unsigned char digits[10];
    unsigned count = 0;
    // Widened before adding 1, because the largest 32-bit level would wrap to 0. Its number,
    // 4294967296, has ten digits and just fills the array.
    uint64_t number = uint64_t(level) + 1;
    do
    {
        digits[count++] = static_cast<unsigned char>(number % 10);
        number /= 10;
    } while (number && count < 10);

    // Each further digit moves the label left by half a digit, so the whole stays centred.
    double x0 = count == 1 ? -0.20354335937499998 : -0.24057226562499998 - (count - 2) * kDigitWidth * 0.5;
    // For number 10 the row is 0.296 + 0.037 + 2 * 0.0741 = 0.4811 wide, so it starts at -0.2406
    // and its last digit ends at 0.2406.
    label[0] = x0;
    label[1] = kBottom;
    label[2] = x0 + kLabelWidth;
    label[3] = kTop;

    // The gap after the word is half a digit wide; the starting positions above count on it.
    double x = x0 + kLabelWidth + 0.03702890625;
    for (unsigned i = 0; i < count; ++i)
    {
        unsigned char d = digits[count - 1 - i];
        // The picture has five digits to a row: 7 is row 1, column 2.
        glyphs[i] = WonLevelMenuGlyph { static_cast<unsigned char>(d / 5), static_cast<unsigned char>(d % 5),
            x, kBottom, x + kDigitWidth, kTop };
        x += kDigitWidth;
    }
    return count;
}

// Builds a list of cells first, because the row can be centred only once its length is known. 125
// seconds gives the cells (0,2), (0,5), (0,0), (1,0) for 2:05, starting at x = -0.143.
unsigned LevelWonTimeLayout(uint32_t seconds, WonLevelMenuGlyph* glyphs)
{
    const double kWidth = 0.071484375;
    const double kBottom = -0.2625;
    const double kTop = -0.1375;

    // The longest 32-bit time has eight minute digits, so with the colon and two seconds digits at
    // most 11 of the 13 cells are used.
    unsigned char minutes[10];
    unsigned count = 0;
    uint32_t m = seconds / 60;
    // Runs at least once, so a time under a minute still shows a 0 before the colon.
    do
    {
        minutes[count++] = static_cast<unsigned char>(m % 10);
        m /= 10;
    } while (m);

    unsigned char cells[13][2];
    unsigned n = 0;
    // Counts down over an unsigned index: the test comes before the decrement, so the loop ends
    // after index 0.
    for (unsigned i = count; i-- > 0;)
    {
        cells[n][0] = minutes[i] / 5;
        cells[n][1] = minutes[i] % 5;
        ++n;
    }
    cells[n][0] = 0; // the colon sits after the digits 0-4
    cells[n][1] = 5;
    ++n;
    // No need to take the minutes off first: 60 is a multiple of ten, so the units are unchanged,
    // and % 6 drops whole minutes from the tens.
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

// Takes a cell rather than a digit because the colon is in column 5, which digit % 5 can't reach.
void DrawDigit(WonLevelMenuState& state, unsigned char row, unsigned char column, double x0, double y0,
    double x1, double y1)
{
    const double kCell = 36.6 / 256;
    // Row 0 is at vertical offset 0.5 and row 1 at 0.
    kgl_draw_textured_quad(
        state.numbers_texture, x0, y0, x1, y1, kCell, 0.5, column * kCell, (1 - row) * 0.5);
}

// Draws back to front: bubbles, stage picture, level number, "completed" picture, time. The text
// therefore stays readable over the rain.
void LevelWonDrawFrame(WonLevelMenuState& state)
{
    CScreenSize size = KestrelEngine_GetSize();
    int m = size.width < size.height ? size.width : size.height;
    kgl_ProjectionPushMatrix();
    kgl_ProjectionTranslate(size.width / 2, size.height / 2);
    // The origin is the middle of the canvas and the shorter side runs from -1 to 1, the
    // coordinates both layout functions use.
    kgl_ProjectionScale(m * 0.5);
    kgl_clear_screen();

    for (unsigned i = 0; i < state.ball_count; ++i)
    {
        const Ball& b = state.balls[i];
        // The remainder keeps the index inside the table of twelve.
        kgl_color(LevelWonMenu::kBallColors[b.color % 12]);
        kgl_draw_textured_quad(state.bubble_texture, b.position.x - kRadius, b.position.y - kRadius,
            b.position.x + kRadius, b.position.y + kRadius, 1, 1, 0, 0);
        // Colour index c here is colour number c + 1 of the level, with the level's symbol.
        GameDrawSymbol(state.symbols_texture, static_cast<unsigned char>(b.color % 12 + 1), b.position.x,
            b.position.y, kRadius * kSymbolShare);
    }

    // Without this the pictures would be tinted with the last bubble's colour.
    kgl_color();
    kgl_draw_textured_quad(state.picture_texture, -0.35, 0.075, 0.35, 0.425, 1, 1, 0, 0);

    double label[4];
    // Sized for the time, the longer of the two layouts; the number reuses it with at most ten.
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

    // Pairs with the push above, so the next frame doesn't add its translation and scale to this
    // one's.
    kgl_ProjectionPopMatrix();
}

// Reads `state.stage`, so the state must be initialised first.
void LevelWonLoadImages(WonLevelMenuState& state)
{
    KestrelEngine_LoadPicture(state.bubble_bitmap, state.bubble_texture, "bubble");
    KestrelEngine_LoadPicture(
        state.picture_bitmap, state.picture_texture, "levels", 256 * state.stage, 0, 256, 128);
    KestrelEngine_LoadPicture(state.numbers_bitmap, state.numbers_texture, "text_numbers");
    KestrelEngine_LoadPicture(state.label_bitmap, state.label_texture, "text_level");
    KestrelEngine_LoadPicture(state.completed_bitmap, state.completed_texture, "text_completed");
    // With any other setting the symbol pointers stay null from the state's value-initialisation.
    if (config_get_bubble_symbols() == 1)
        KestrelEngine_LoadPicture(state.symbols_bitmap, state.symbols_texture, "bubble_symbols");
}

// Covers the symbols as well, whose pointers may still be null.
void LevelWonFreeImages(WonLevelMenuState& state)
{
    KestrelEngine_FreePicture(state.bubble_bitmap, state.bubble_texture);
    KestrelEngine_FreePicture(state.picture_bitmap, state.picture_texture);
    KestrelEngine_FreePicture(state.numbers_bitmap, state.numbers_texture);
    KestrelEngine_FreePicture(state.label_bitmap, state.label_texture);
    KestrelEngine_FreePicture(state.completed_bitmap, state.completed_texture);
    KestrelEngine_FreePicture(state.symbols_bitmap, state.symbols_texture);
}

// Initialises the simulation, loads the pictures, runs the loop, then undoes this: pictures,
// pointer, simulation. `state` refers into `holder`, which frees the memory on return, after
// LevelWonFreeState has used it.
void GameRunLevelWonMenu(GameConfig& config)
{
    CRandom random;
    // 512 balls and their links: too large for the session's stack frame.
    std::unique_ptr<WonLevelMenuState> holder(new WonLevelMenuState());
    WonLevelMenuState& state = *holder;

    CScreenSize size = KestrelEngine_GetSize();
    // Must come before LevelWonLoadImages, which picks the picture by the stage in the state.
    LevelWonInitState(state, config, size.width, size.height);
    KestrelEngine_MouseHide();

    LevelWonLoadImages(state);

    // Named so that it lives until the function returns; an unnamed temporary would be destroyed
    // at once.
    const KestrelScreenAwake awake;
    KestrelEngine_RunScreen(
        LevelWonMenu::MenuEventHandler, &state, KestrelScreenOrder::kStepFirst, [&] { return state.done; },
        [&](double seconds) { MenuRunLogic(state, random, seconds); }, [&] { LevelWonDrawFrame(state); });

    LevelWonFreeImages(state);
    KestrelEngine_MouseShow();
    LevelWonFreeState(state);
}
