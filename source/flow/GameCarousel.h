// The stage and level screens are the same carousel with the same four buttons; this is their common
// record, input, layout, turning and button drawing code, written once over the screen's state record.
#pragma once

#include "KestrelEngine.h"

#include <cstdint>

struct Bitmap;
struct Texture;
class CSprite;

// The fields both carousel screens begin with: their four buttons and the pictures those draw, the
// player's requests and the turning.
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

    // Asked by the input since the last frame; the step acts on them and clears them.
    bool left_requested;
    bool right_requested;
    bool continue_requested;
    bool abort_requested;
    // Which buttons work, as of the last frame.
    bool left_enabled;
    bool right_enabled;
    bool continue_enabled;
    // Escape or Return went down on this screen; only then does its release count.
    bool return_down;
    bool escape_down;
    bool result; // true for Continue
    bool done;
    uint32_t max_level; // the furthest level unlocked
    // The entry in front, the one being turned to, and the part of that turn done (0..1).
    uint32_t current;
    uint32_t target;
    double transition;
    Display display;
    Button* captured; // the button the mouse went down on, until it comes up
    double rotation; // how far the carousel has turned, as the screen's Rules::Turn measures it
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
// and the four buttons; text_textures holds each entry's line, cx, y0 and u are the screen's centre
// column, square top and unit.
void DrawLineAndButtons(CarouselState& state, Texture* const* text_textures, int cx, int y0, int u);

// The button under a point in canvas coordinates (y upward), or null.
CarouselState::Button* ButtonAt(CarouselState& state, const CScreenPoint& point);

// Input of a carousel screen: the arrows, Return, Escape, the buttons under the mouse and the quit command.
void HandleEvent(CarouselState& state, unsigned code, void* payload);

// Places the four buttons and their keys for the current canvas size.
void LayoutButtons(CarouselState& state);

// "Watch best run", below Abort and Continue on either screen: placed for the current canvas size.
void LayoutWatchButton(CarouselState::Button& button);
// The watch button's input while it is enabled: W, the pad's d-pad down (the Down key) and a click on
// it set `requested`. True when the event was the button's alone and goes no further.
bool HandleWatchEvent(CarouselState::Button& button, bool& requested, unsigned code, void* payload);

// One frame of a carousel, s seconds after the last: turns it, acts on the requests, then sets which
// buttons work. Rules gives kEntryCount, Advance(seconds) (the part of a turn done in that time),
// Turn(entry) (its rotation) and ContinueEnabled(state).
template <class Rules, class State> void StepMenu(State& state, double s)
{
    // The window may have changed its size since the last frame.
    LayoutButtons(state);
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
    CarouselState::Display::Buttons& buttons = state.display.buttons;
    buttons.left_arrow.enabled = state.left_enabled;
    buttons.right_arrow.enabled = state.right_enabled;
    buttons.continue_button.enabled = state.continue_enabled;
    buttons.abort_button.enabled = true;

    state.left_requested = state.right_requested = false;
    state.continue_requested = state.abort_requested = false;
}
}
