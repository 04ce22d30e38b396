// The stage selection screen: the tutorial and four stages on a turning carousel.
#include "GameStageMenu.h"

#include "Game.h"
#include "KestrelEngine.h"
#include "KestrelUtilityText.h"
#include "string/format.h"

#include <cmath>

// Entry 0 is the tutorial and entry n is stage n - 1. The texture and bitmap arrays in
// StageMenuState have their size written as a plain 5, so both must change together.
static const unsigned kEntryCount = 5;

// The first two tests keep the unsigned subtraction from wrapping. For stage 1, a max_level of 7
// gives "Complete Stage 1 First", 13 gives "Completed 3 of 10 Levels" and 20 gives "Completed All
// Levels". The zero-based stage passed to the first text is also the one-based number of the stage
// before it.
std::string StageMenuProgressText(unsigned stage, unsigned max_level)
{
    if (max_level < 10 * stage)
        return Format("Complete Stage %1 First", stage);
    if (max_level >= 10 * stage + 10)
        return "Completed All Levels";
    return Format("Completed %1 of 10 Levels", max_level - 10 * stage);
}

void DrawButton(Texture* texture, StageMenuState::Button& button, bool enabled)
{
    double grey = 1;
    if (button.pressed)
        grey = 0.7;
    // Tested after pressed, so a disabled button gets 0.4 even while held.
    if (!enabled)
        grey = 0.4;
    // The shrinking is done on a copy, so the area that takes clicks keeps its full size.
    CScreenRect rect = button.rect;
    if (button.pressed)
    {
        // Each side moves in by a fiftieth in whole units: a 152 by 38 button loses 3 at left and
        // right and nothing at top and bottom.
        const int dx = (rect.right - rect.left) / 50;
        const int dy = (rect.bottom - rect.top) / 50;
        rect.left += dx;
        rect.right -= dx;
        rect.top += dy;
        rect.bottom -= dy;
    }
    kgl_color(grey, grey, grey);
    kgl_draw_textured_quad(texture, rect.left, rect.top, rect.right, rect.bottom, 1, 1, 0, 0);
}

namespace StageMenu
{
// Expects a point with y upward. It also returns disabled buttons, so callers test enabled
// themselves; null means no button was hit.
static StageMenuState::Button* ButtonAt(StageMenuState& state, const CScreenPoint& point)
{
    StageMenuState::Display::Buttons& buttons = state.display.buttons;
    StageMenuState::Button* order[]
        = { &buttons.abort_button, &buttons.continue_button, &buttons.left_arrow, &buttons.right_arrow };
    for (StageMenuState::Button* button : order)
        if (button->rect.Contains(point))
            return button;
    return nullptr;
}

// Keys and clicks only leave request flags here; StepMenu acts on them and clears them. The type
// behind payload depends on the code: an int for key events, a CScreenPoint for mouse events.
void MenuEventHandler(void* data, unsigned code, void* payload)
{
    StageMenuState& state = *(StageMenuState*)data;
    switch (code)
    {
    case kEventQuit:
        state.abort_requested = true;
        Kestrel_PropogateQuit();
        break;
    case kEventChar:
    {
        const int key = *(const int*)payload;
        if (key == 314)
            state.left_requested = true;
        else if (key == 316)
            state.right_requested = true;
        break;
    }
    case kEventKeyDown:
    {
        const int key = *(const int*)payload;
        if (key == 27)
            state.escape_down = true;
        else if (key == 13 || key == 370)
            state.return_down = true;
        break;
    }
    case kEventKeyUp:
    {
        // Only a press seen here counts, so a key still held from the screen before does nothing.
        const int key = *(const int*)payload;
        if (key == 27)
            state.abort_requested = state.escape_down;
        else if (key == 13 || key == 370)
            state.continue_requested = state.return_down;
        break;
    }
    case kEventMouseDown:
    {
        const CScreenPoint& p = *(const CScreenPoint*)payload;
        // Mouse y runs downward and button rectangles upward, hence the flip: at height 768 a
        // mouse y of 700 becomes 68.
        StageMenuState::Button* button = ButtonAt(state, CScreenPoint(p.x, KestrelEngine_GetHeight() - p.y));
        if (button && button->enabled)
        {
            button->pressed = true;
            // Remembers where the press began, so that later moves change this button only.
            state.captured = button;
        }
        break;
    }
    case kEventMouseMove:
        if (state.captured)
        {
            const CScreenPoint& p = *(const CScreenPoint*)payload;
            // Sliding off releases the button visually and sliding back presses it again, so the
            // player can cancel a click by letting go elsewhere.
            state.captured->pressed
                = state.captured->rect.Contains(CScreenPoint(p.x, KestrelEngine_GetHeight() - p.y));
        }
        break;
    case kEventMouseUp:
    {
        const CScreenPoint& p = *(const CScreenPoint*)payload;
        StageMenuState::Button* button = ButtonAt(state, CScreenPoint(p.x, KestrelEngine_GetHeight() - p.y));
        if (button && button->enabled && button->pressed)
        {
            // A click acts exactly like typing the button's key.
            int key = button->key;
            // The order matters: Escape and Return need the key-down to set their flag before the
            // key-up turns it into a request, while the arrows respond to the character event
            // alone.
            MenuEventHandler(data, kEventKeyDown, &key);
            MenuEventHandler(data, kEventChar, &key);
            MenuEventHandler(data, kEventKeyUp, &key);
        }
        if (state.captured)
        {
            // Runs wherever the mouse is let go, so no button stays dimmed after the click.
            state.captured->pressed = false;
            state.captured = nullptr;
        }
        break;
    }
    }
}
}

// Places the buttons in a centred square of side m, in units of m / 20. Abort and Continue sit
// side by side with a gap of a fifth of a unit; the arrows flank the progress text that DrawMenu
// centres 3.1 units up. Multiplying before dividing keeps the fractions: with u = 38, 41 * u / 10
// is 155.
static void LayoutButtons(StageMenuState& state)
{
    const CScreenSize size = KestrelEngine_GetSize();
    const int m = size.width < size.height ? size.width : size.height;
    const int cx = size.width / 2;
    const int y0 = (size.height - m) / 2;
    const int u = m / 20;
    StageMenuState::Display::Buttons& buttons = state.display.buttons;
    buttons.abort_button.rect = CScreenRect(cx - 41 * u / 10, y0 + 7 * u / 5, 4 * u, u);
    buttons.abort_button.key = 27;
    buttons.continue_button.rect = CScreenRect(cx + u / 10, y0 + 7 * u / 5, 4 * u, u);
    buttons.continue_button.key = 13;
    buttons.left_arrow.rect = CScreenRect(cx - 51 * u / 10, y0 + 13 * u / 5, u, u);
    buttons.left_arrow.key = 314;
    buttons.right_arrow.rect = CScreenRect(cx + 41 * u / 10, y0 + 13 * u / 5, u, u);
    buttons.right_arrow.key = 316;
}

// One step per frame: advance a running turn, apply the requests, then work out what is allowed
// next. current changes only when a turn arrives, and target is never more than one entry away.
static void StepMenu(StageMenuState& state)
{
    const double s = KestrelEngine_GetFrameDeltaTime() / 1000.0;
    if (state.current != state.target)
    {
        // A turn lasts 0.75 seconds; a 16 ms frame adds about 0.021, so it takes some 47 frames.
        state.transition += s / 0.75;
        if (state.transition >= 1)
        {
            // Landing on the exact target drops any overshoot, and the zero transition is what
            // gives the resting entry full brightness in DrawMenu.
            state.current = state.target;
            state.transition = 0;
            state.rotation = state.target * 0.25;
        }
        else
        {
            // Eases in and out: a transition of 0.25 gives e = 0.156, so a turn from entry 1 to 2
            // has moved from 0.25 to about 0.289.
            const double e = (3 - 2 * state.transition) * state.transition * state.transition;
            state.rotation = state.current * 0.25 * (1 - e) + state.target * 0.25 * e;
        }
    }

    // The enabled flags are still those of the previous frame here.
    if (state.abort_requested)
    {
        // Abort has no enabled test, so it also works in the middle of a turn.
        state.done = true;
        state.result = false;
    }
    if (state.continue_requested && state.continue_enabled)
    {
        // Tested after Abort, so Continue wins if both are requested in one step.
        state.done = true;
        state.result = true;
    }
    if (state.left_requested && state.left_enabled)
    {
        // left_enabled is set only when current is not 0, which keeps this unsigned subtraction
        // from wrapping; right_enabled likewise keeps the target within the last entry.
        state.target = state.current - 1;
        state.transition = 0;
    }
    if (state.right_requested && state.right_enabled)
    {
        state.target = state.current + 1;
        state.transition = 0;
    }

    if (state.current == state.target)
    {
        // Entry 2, which is stage 1, opens at max_level 10. The tutorial is tested first because
        // current - 1 would wrap at 0.
        state.continue_enabled = state.current == 0 || (state.current - 1) * 10 <= state.max_level;
        state.left_enabled = state.current != 0;
        state.right_enabled = state.current != kEntryCount - 1;
    }
    else
    {
        // With everything off during a turn, a new one cannot start before the old one lands.
        state.left_enabled = state.right_enabled = state.continue_enabled = false;
    }
    StageMenuState::Display::Buttons& buttons = state.display.buttons;
    // The mouse handler reads these copies, so a click obeys the same limits as a key.
    buttons.left_arrow.enabled = state.left_enabled;
    buttons.right_arrow.enabled = state.right_enabled;
    buttons.continue_button.enabled = state.continue_enabled;
    buttons.abort_button.enabled = true;

    // Requests that were not allowed are dropped, not queued: an arrow pressed during a turn has
    // no effect after it.
    state.left_requested = state.right_requested = false;
    state.continue_requested = state.abort_requested = false;
}

static void DrawMenu(StageMenuState& state)
{
    const CScreenSize size = KestrelEngine_GetSize();
    const int m = size.width < size.height ? size.width : size.height;
    const int cx = size.width / 2;
    const int cy = size.height / 2;
    const int y0 = (size.height - m) / 2;
    const int u = m / 20;

    kgl_clear_screen();

    // The old line fades out over the first half of a turn, the new one in over the second.
    unsigned shown = state.current;
    // Brightness of the text: 0.5 at a transition of 0.25, 0 at 0.5 where the lines swap, and 0.5
    // again at 0.75.
    double b = 1;
    if (state.current != state.target)
    {
        if (state.transition < 0.5)
            b = 1 - 2 * state.transition;
        else
        {
            b = 2 * state.transition - 1;
            shown = state.target;
        }
    }
    const int e2 = 41 * u / 10;
    // Half the height, scaled from the 512 by 32 text bitmap so that the letters keep their
    // proportions.
    const double hh = e2 * 32 / 512.0;
    const int ty = y0 + 31 * u / 10;
    kgl_color(b, b, b);
    kgl_draw_textured_quad(state.text_textures[shown], cx - e2, ty - hh, cx + e2, ty + hh, 1, 1, 0, 0);

    StageMenuState::Display::Buttons& buttons = state.display.buttons;
    DrawButton(state.abort_texture, buttons.abort_button, true);
    DrawButton(state.continue_texture, buttons.continue_button, state.continue_enabled);
    DrawButton(state.arrow_textures[0], buttons.left_arrow, state.left_enabled);
    DrawButton(state.arrow_textures[1], buttons.right_arrow, state.right_enabled);

    const double M = m;
    for (unsigned j = 0; j < kEntryCount; ++j)
    {
        // Neighbours are 0.25 * 0.7 of a circle apart, or 63 degrees, with angle 0 in front. The
        // five entries span 252 degrees, and the wider gap left over separates the last from the
        // first.
        const double angle = (0.25 * j - state.rotation) * 0.7 * 2 * M_PI;
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        // Scale for depth, from 1 in front down to 0.52 at the back.
        const double k = 0.24 * c + 0.76;
        const double width = 0.35 * k * M;
        const double x = cx + s * (k + 0.2) * 0.35 * M;
        // The front entry lies 0.175 M below the centre and a rear one up to 0.305 M above it,
        // which makes the ring look tilted.
        const double y = cy + 0.125 * M - 0.25 * (k + 0.2) * M * c;
        double g = 0.5;
        // The highlight passes from one entry to the other: at a transition of 0.25 the old one
        // has 0.875 and the new one 0.625. At rest both tests match the same entry and give 1.
        if (j == state.current)
            g = 0.5 + 0.5 * (1 - state.transition);
        if (j == state.target)
            g += 0.5 * state.transition;
        kgl_color(g, g, g);
        kgl_draw_textured_quad(
            state.stage_textures[j], x - width / 2, y - width / 4, x + width / 2, y + width / 4, 1, 1, 0, 0);
    }
}

bool GameRunStageMenu(GameConfig& config)
{
    StageMenuState state {};
    // Until the tutorial has been run the screen opens on it, whatever stage is stored. A stage of
    // 4, meaning all are won, would give entry 5 and is brought back to the last stage.
    state.current = config.has_run_tutorial ? config.stage + 1 : 0;
    if (state.current >= kEntryCount)
        state.current = kEntryCount - 1;
    state.max_level = config.max_level;

    state.arrow_sprite = new CSprite("arrows", 2, 1, 64, 64);
    KestrelEngine_CreateTextures(state.arrow_sprite, true, state.arrow_textures, 2);
    state.continue_bitmap = CreateButtonBitmap("Continue");
    state.continue_texture = KestrelEngine_CreateTexture(state.continue_bitmap, true);
    state.abort_bitmap = CreateButtonBitmap("Abort");
    state.abort_texture = KestrelEngine_CreateTexture(state.abort_bitmap, true);

    state.stage_sprite = new CSprite("stages", 5, 1, 256, 128);
    // Greys the stages that cannot be continued yet, by the same limit as continue_enabled. It
    // changes the sprite's bitmaps, so it must come before the textures are made from them.
    for (unsigned f = 1; f < kEntryCount; ++f)
        if (state.max_level < (f - 1) * 10)
            KestrelEngine_MakeBitmapMonochrome(state.stage_sprite->Get(f, 0));
    KestrelEngine_CreateTextures(state.stage_sprite, true, state.stage_textures, kEntryCount);

    // max_level stays fixed while the screen runs, so the lines are made once. Slot 0, the
    // tutorial's, keeps its null bitmap and texture.
    for (unsigned i = 0; i < 4; ++i)
    {
        state.text_bitmaps[i + 1]
            = CreateTextBitmap(StageMenuProgressText(i, state.max_level).c_str(), 512, 32);
        state.text_textures[i + 1] = KestrelEngine_CreateTexture(state.text_bitmaps[i + 1], false);
    }

    LayoutButtons(state);
    // Starts at rest on the chosen entry; with the zero-filled rotation the carousel would be
    // drawn with the tutorial in front.
    state.target = state.current;
    state.rotation = state.current * 0.25;
    // The handler gets a pointer to this local state, so it must be popped before the function
    // returns.
    KestrelEngine_PushEventHandler(StageMenu::MenuEventHandler, &state);

    while (!state.done)
    {
        // Stepping first sets the enabled flags before the first frame is drawn. Once done is set,
        // the current pass still draws its frame.
        StepMenu(state);
        KestrelEngine_BeginFrame();
        DrawMenu(state);
        KestrelEngine_EndFrame();
        KestrelEngine_Idle();
    }

    KestrelEngine_PopEventHandler();
    KestrelEngine_FreeTextures(state.arrow_textures, 2);
    delete state.arrow_sprite;
    KestrelEngine_FreeTexture(state.continue_texture);
    KestrelEngine_FreeBitmap(state.continue_bitmap);
    KestrelEngine_FreeTexture(state.abort_texture);
    KestrelEngine_FreeBitmap(state.abort_bitmap);
    KestrelEngine_FreeTextures(state.stage_textures, kEntryCount);
    delete state.stage_sprite;
    KestrelEngine_FreeTextures(state.text_textures, kEntryCount);
    for (Bitmap* bitmap : state.text_bitmaps)
        KestrelEngine_FreeBitmap(bitmap);

    // Written for Abort too, so the entry last in front is remembered.
    if (state.current == 0)
    {
        config.stage = 0;
        config.play_tutorial = true;
    }
    else
    {
        // Undoes the + 1 used at the start, so the next visit opens on the same stage.
        config.stage = state.current - 1;
        config.play_tutorial = false;
    }
    return state.result;
}
