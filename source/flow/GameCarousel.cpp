// The shared parts of the stage and level carousels.
#include "GameCarousel.h"

#include "KestrelScreen.h"
#include "KestrelUtilityText.h"
#include "Language.h"

// Supplies what the stage and level screens have in common: the button pictures, their layout,
// their drawing and the input. Input changes nothing on the screen directly. HandleEvent sets
// request flags in the state, and StepMenu acts on them once a frame, clears them and decides
// which buttons are enabled. Hit tests and drawing both read the rectangles from the layout
// functions, so a layout must come before either. What CarouselLoadButtons creates belongs to the
// state until CarouselFreeButtons is called.
void CarouselLoadButtons(CarouselState& state)
{
    state.arrow_sprite = new CSprite("arrows", 2, 1, 64, 64);
    KestrelEngine_CreateTextures(state.arrow_sprite, true, state.arrow_textures, 2);
    state.continue_bitmap = CreateButtonBitmap(Translate("Continue"));
    state.continue_texture = KestrelEngine_CreateTexture(state.continue_bitmap, true);
    state.abort_bitmap = CreateButtonBitmap(Translate("Abort"));
    state.abort_texture = KestrelEngine_CreateTexture(state.abort_bitmap, true);
}

void CarouselFreeButtons(CarouselState& state)
{
    // The textures go first, while the sprite they were made from still exists.
    KestrelEngine_FreeTextures(state.arrow_textures, 2);
    delete state.arrow_sprite;
    KestrelEngine_FreePicture(state.continue_bitmap, state.continue_texture);
    KestrelEngine_FreePicture(state.abort_bitmap, state.abort_texture);
}

void DrawButton(Texture* texture, CarouselState::Button& button, bool enabled)
{
    double grey = 1;
    if (button.pressed)
        grey = 0.7;
    // Tested after the pressed case so that disabled wins: a button that is both is drawn at 0.4,
    // not 0.7.
    if (!enabled)
        grey = 0.4;
    CScreenRect rect = button.rect;
    if (button.pressed)
    {
        // A pressed button shrinks by a fiftieth on each side. The division is whole: a 216 by 54
        // button loses 4 pixels left and right and 1 above and below, and a side under 50 pixels
        // does not shrink. Only the local copy of the rectangle changes, so the area that takes
        // clicks stays the same.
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

namespace Carousel
{
void DrawLineAndButtons(CarouselState& state, Texture* const* text_textures, int cx, int y0, int u)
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
            // At exactly 0.5 the brightness is 0, so the line's texture is swapped while it is
            // black. At 0.25 the old line has brightness 0.5, and at 0.75 the new one has.
            b = 2 * state.transition - 1;
            shown = state.target;
        }
    }
    // The line is 8.2 units wide, and its height follows from the 512 by 32 shape of the text
    // bitmap, so the letters are not distorted. With u = 54 the half width is 221 and the half
    // height about 13.8.
    const int e2 = 41 * u / 10;
    const double hh = e2 * 32 / 512.0;
    const int ty = y0 + 31 * u / 10;
    kgl_color(b, b, b);
    kgl_draw_textured_quad(text_textures[shown], cx - e2, ty - hh, cx + e2, ty + hh, 1, 1, 0, 0);

    auto& buttons = state.display.buttons;
    DrawButton(state.abort_texture, buttons.abort_button, true);
    DrawButton(state.continue_texture, buttons.continue_button, state.continue_enabled);
    DrawButton(state.arrow_textures[0], buttons.left_arrow, state.left_enabled);
    DrawButton(state.arrow_textures[1], buttons.right_arrow, state.right_enabled);
}

// Disabled buttons are found too, so a caller has to check `enabled` itself.
CarouselState::Button* ButtonAt(CarouselState& state, const CScreenPoint& point)
{
    CarouselState::Display::Buttons& buttons = state.display.buttons;
    CarouselState::Button* order[]
        = { &buttons.abort_button, &buttons.continue_button, &buttons.left_arrow, &buttons.right_arrow };
    for (CarouselState::Button* button : order)
        if (button->rect.Contains(point))
            return button;
    return nullptr;
}

void HandleEvent(CarouselState& state, unsigned code, void* payload)
{
    switch (code)
    {
    // Quit closes this screen just as Abort does, and is also passed on through
    // Kestrel_PropogateQuit.
    case kEventQuit:
        state.abort_requested = true;
        Kestrel_PropogateQuit();
        break;
    case kEventChar:
    {
        // The request is a flag, not a count: several arrow events within one frame turn the
        // carousel by one entry. A request made during a turn is dropped, because StepMenu has the
        // arrows disabled then and clears the flags at the end of the frame.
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
        // Mouse positions count y downward and the button rectangles upward, hence the flip: on a
        // canvas 1080 high, y = 1000 becomes 80.
        CarouselState::Button* button = ButtonAt(state, CScreenPoint(p.x, KestrelEngine_GetHeight() - p.y));
        if (button && button->enabled)
        {
            button->pressed = true;
            state.captured = button;
        }
        break;
    }
    case kEventMouseMove:
        // Only the captured button follows the mouse. Dragging off it lifts it and dragging back
        // presses it again, while other buttons passed on the way do not react.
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
        CarouselState::Button* button = ButtonAt(state, CScreenPoint(p.x, KestrelEngine_GetHeight() - p.y));
        // The button under the release must itself be pressed, so going down on one button and up
        // on another does nothing.
        if (button && button->enabled && button->pressed)
        {
            // A click acts exactly like typing the button's key.
            int key = button->key;
            // All three events are needed, in this order. Return and Escape act on the release,
            // which counts only after the key down has set its flag; the arrows act on the
            // character event alone. A click on Continue thus sets return_down and then
            // continue_requested.
            HandleEvent(state, kEventKeyDown, &key);
            HandleEvent(state, kEventChar, &key);
            HandleEvent(state, kEventKeyUp, &key);
        }
        // Done whether or not the click counted, so that no button stays pressed after the mouse
        // is up.
        if (state.captured)
        {
            state.captured->pressed = false;
            state.captured = nullptr;
        }
        break;
    }
    }
}

// Measures everything in units of a twentieth of the largest centred square. At 1920 by 1080 that
// unit is 54: Abort runs from x = 739 to 955 and Continue starts at 965. Only rectangles and keys
// are written, so the per-frame call from StepMenu keeps a press in progress.
void LayoutButtons(CarouselState& state)
{
    const CScreenSize size = KestrelEngine_GetSize();
    const int m = size.width < size.height ? size.width : size.height;
    const int cx = size.width / 2;
    const int y0 = (size.height - m) / 2;
    const int u = m / 20;
    CarouselState::Display::Buttons& buttons = state.display.buttons;
    buttons.abort_button.rect = CScreenRect(cx - 41 * u / 10, y0 + 7 * u / 5, 4 * u, u);
    buttons.abort_button.key = WXK_ESCAPE;
    buttons.continue_button.rect = CScreenRect(cx + u / 10, y0 + 7 * u / 5, 4 * u, u);
    buttons.continue_button.key = WXK_RETURN;
    buttons.left_arrow.rect = CScreenRect(cx - 51 * u / 10, y0 + 13 * u / 5, u, u);
    buttons.left_arrow.key = WXK_LEFT;
    buttons.right_arrow.rect = CScreenRect(cx + 41 * u / 10, y0 + 13 * u / 5, u, u);
    buttons.right_arrow.key = WXK_RIGHT;
}

void LayoutWatchButton(CarouselState::Button& button)
{
    const CScreenSize size = KestrelEngine_GetSize();
    const int m = size.width < size.height ? size.width : size.height;
    const int cx = size.width / 2;
    const int y0 = (size.height - m) / 2;
    const int u = m / 20;
    // Ends one unit above the square's lower edge, below the Abort and Continue row that starts at
    // 1.4 units.
    button.rect = CScreenRect(cx - 3 * u / 2, y0 + u / 4, 3 * u, 3 * u / 4);
    button.key = 'W';
}

bool HandleWatchEvent(CarouselState::Button& button, bool& requested, unsigned code, void* payload)
{
    if (!button.enabled)
        return false;
    if (code == kEventChar)
    {
        const int key = *(const int*)payload;
        // Character events set the request but still return false, so the caller passes them on to
        // HandleEvent, which has no use for these keys.
        if (key == 'w' || key == 'W' || key == WXK_DOWN)
            requested = true;
    }
    if (code == kEventMouseDown || code == kEventMouseUp)
    {
        const CScreenPoint& p = *(const CScreenPoint*)payload;
        const bool inside = button.rect.Contains(CScreenPoint(p.x, KestrelEngine_GetHeight() - p.y));
        if (code == kEventMouseDown && inside)
        {
            button.pressed = true;
            return true;
        }
        // Once the press began on this button, its release is taken wherever it happens; letting
        // go outside cancels the request.
        if (code == kEventMouseUp && button.pressed)
        {
            button.pressed = false;
            requested = inside;
            return true;
        }
    }
    return false;
}
}
