// The stage and level screens are the same carousel with the same four buttons; this is their common
// record, input, layout, turning and button drawing code, written once over the screen's state record.
#pragma once

#include "KestrelEngine.h"

#include <cstdint>

struct Bitmap;
struct Texture;
class CSprite;

// The fields both carousel screens begin with: their four buttons and the pictures those draw.
struct CarouselState
{
    // A button in canvas coordinates (y upward), and the key it stands for.
    struct Button
    {
        CScreenRect rect;
        bool enabled;
        bool pressed;
        int32_t key;
    };
    struct Display
    {
        struct Buttons
        {
            Button left_arrow;
            Button right_arrow;
            Button continue_button;
            Button abort_button;
        } buttons;
    };

    CSprite* arrow_sprite;
    Texture* arrow_textures[2];
    Bitmap* continue_bitmap;
    Texture* continue_texture;
    Bitmap* abort_bitmap;
    Texture* abort_texture;
};

// Loads the arrows and the "Continue" and "Abort" buttons into a zero-filled record.
void CarouselLoadButtons(CarouselState& state);
// Frees what CarouselLoadButtons loaded.
void CarouselFreeButtons(CarouselState& state);
// Draws a button's texture over its rectangle, dimmed when pressed or disabled.
void DrawButton(Texture* texture, CarouselState::Button& button, bool enabled);

namespace Carousel
{
// Draws the line below the carousel, fading from the old entry's to the new one's during a turn,
// and the four buttons; cx, y0 and u are the screen's centre column, square top and unit.
template <class State> void DrawLineAndButtons(State& state, int cx, int y0, int u)
{
    // The old line fades out over the first half of a turn, the new one in over the second.
    unsigned shown = state.current;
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
    const double hh = e2 * 32 / 512.0;
    const int ty = y0 + 31 * u / 10;
    kgl_color(b, b, b);
    kgl_draw_textured_quad(state.text_textures[shown], cx - e2, ty - hh, cx + e2, ty + hh, 1, 1, 0, 0);

    auto& buttons = state.display.buttons;
    DrawButton(state.abort_texture, buttons.abort_button, true);
    DrawButton(state.continue_texture, buttons.continue_button, state.continue_enabled);
    DrawButton(state.arrow_textures[0], buttons.left_arrow, state.left_enabled);
    DrawButton(state.arrow_textures[1], buttons.right_arrow, state.right_enabled);
}

// The button under a point in canvas coordinates (y upward), or null.
template <class State> typename State::Button* ButtonAt(State& state, const CScreenPoint& point)
{
    typename State::Display::Buttons& buttons = state.display.buttons;
    typename State::Button* order[]
        = { &buttons.abort_button, &buttons.continue_button, &buttons.left_arrow, &buttons.right_arrow };
    for (typename State::Button* button : order)
        if (button->rect.Contains(point))
            return button;
    return nullptr;
}

// Input handler of a carousel screen; user data is its State record.
template <class State> void HandleEvent(void* data, unsigned code, void* payload)
{
    State& state = *(State*)data;
    switch (code)
    {
    case kEventQuit:
        state.abort_requested = true;
        Kestrel_PropogateQuit();
        break;
    case kEventChar:
    {
        const int key = *(const int*)payload;
        if (key == WXK_LEFT)
            state.left_requested = true;
        else if (key == WXK_RIGHT)
            state.right_requested = true;
        break;
    }
    case kEventKeyDown:
    {
        const int key = *(const int*)payload;
        if (key == WXK_ESCAPE)
            state.escape_down = true;
        else if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER)
            state.return_down = true;
        break;
    }
    case kEventKeyUp:
    {
        // Only a press seen here counts, so a key still held from the screen before does nothing.
        const int key = *(const int*)payload;
        if (key == WXK_ESCAPE)
            state.abort_requested = state.escape_down;
        else if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER)
            state.continue_requested = state.return_down;
        break;
    }
    case kEventMouseDown:
    {
        const CScreenPoint& p = *(const CScreenPoint*)payload;
        typename State::Button* button = ButtonAt(state, CScreenPoint(p.x, KestrelEngine_GetHeight() - p.y));
        if (button && button->enabled)
        {
            button->pressed = true;
            state.captured = button;
        }
        break;
    }
    case kEventMouseMove:
        if (state.captured)
        {
            const CScreenPoint& p = *(const CScreenPoint*)payload;
            state.captured->pressed
                = state.captured->rect.Contains(CScreenPoint(p.x, KestrelEngine_GetHeight() - p.y));
        }
        break;
    case kEventMouseUp:
    {
        const CScreenPoint& p = *(const CScreenPoint*)payload;
        typename State::Button* button = ButtonAt(state, CScreenPoint(p.x, KestrelEngine_GetHeight() - p.y));
        if (button && button->enabled && button->pressed)
        {
            // A click acts exactly like typing the button's key.
            int key = button->key;
            HandleEvent<State>(data, kEventKeyDown, &key);
            HandleEvent<State>(data, kEventChar, &key);
            HandleEvent<State>(data, kEventKeyUp, &key);
        }
        if (state.captured)
        {
            state.captured->pressed = false;
            state.captured = nullptr;
        }
        break;
    }
    }
}

// Places the four buttons and their keys for the current canvas size.
template <class State> void LayoutButtons(State& state)
{
    const CScreenSize size = KestrelEngine_GetSize();
    const int m = size.width < size.height ? size.width : size.height;
    const int cx = size.width / 2;
    const int y0 = (size.height - m) / 2;
    const int u = m / 20;
    typename State::Display::Buttons& buttons = state.display.buttons;
    buttons.abort_button.rect = CScreenRect(cx - 41 * u / 10, y0 + 7 * u / 5, 4 * u, u);
    buttons.abort_button.key = WXK_ESCAPE;
    buttons.continue_button.rect = CScreenRect(cx + u / 10, y0 + 7 * u / 5, 4 * u, u);
    buttons.continue_button.key = WXK_RETURN;
    buttons.left_arrow.rect = CScreenRect(cx - 51 * u / 10, y0 + 13 * u / 5, u, u);
    buttons.left_arrow.key = WXK_LEFT;
    buttons.right_arrow.rect = CScreenRect(cx + 41 * u / 10, y0 + 13 * u / 5, u, u);
    buttons.right_arrow.key = WXK_RIGHT;
}

// One frame of a carousel: turns it, acts on the requests, then sets which buttons work. Rules gives
// kEntryCount, Advance(seconds) (the part of a turn done in that time), Turn(entry) (its rotation) and
// ContinueEnabled(state).
template <class Rules, class State> void StepMenu(State& state)
{
    // The window may have changed its size since the last frame.
    LayoutButtons(state);
    const double s = KestrelEngine_GetFrameDeltaTime() / 1000.0;
    if (state.current != state.target)
    {
        state.transition += Rules::Advance(s);
        if (state.transition >= 1)
        {
            state.current = state.target;
            state.transition = 0;
            state.rotation = Rules::Turn(state.target);
        }
        else
        {
            const double e = (3 - 2 * state.transition) * state.transition * state.transition;
            state.rotation = Rules::Turn(state.current) * (1 - e) + Rules::Turn(state.target) * e;
        }
    }

    // The enabled flags are still those of the previous frame here.
    if (state.abort_requested)
    {
        state.done = true;
        state.result = false;
    }
    if (state.continue_requested && state.continue_enabled)
    {
        state.done = true;
        state.result = true;
    }
    if (state.left_requested && state.left_enabled)
    {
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
        state.continue_enabled = Rules::ContinueEnabled(state);
        state.left_enabled = state.current != 0;
        state.right_enabled = state.current != Rules::kEntryCount - 1;
    }
    else
    {
        state.left_enabled = state.right_enabled = state.continue_enabled = false;
    }
    typename State::Display::Buttons& buttons = state.display.buttons;
    buttons.left_arrow.enabled = state.left_enabled;
    buttons.right_arrow.enabled = state.right_enabled;
    buttons.continue_button.enabled = state.continue_enabled;
    buttons.abort_button.enabled = true;

    state.left_requested = state.right_requested = false;
    state.continue_requested = state.abort_requested = false;
}
}
