/*
 * Shows the plate over a lost level and tells the caller whether the player wants to try again.
 * GameShowLossPlate loads the pictures and runs a loop in which the event handler sets `done` and
 * `retry`, the step adds up the time and the drawing puts the fading plate over the level's frame.
 * A key release, a click, a quit or the time limit closes it; only the retry key or a click asks
 * for another try. The state lives for one call, and its pictures are freed before the answer is
 * returned.
 */
#include "GameLossPlate.h"

#include "GameDisplay.h"
#include "GameLogic.h"
#include "KestrelEngine.h"
#include "KestrelGamepad.h"
#include "KestrelScreen.h"
#include "KestrelUtilityText.h"
#include "Language.h"

#include <wx/image.h>

// The handler compares keys with kLossPlateRetryKey alone, so the pad's button works only while
// both constants are equal.
static_assert(kGamepadRetryKey == kLossPlateRetryKey, "a pad's Y tries again as R does");

// Kept untranslated here; LossPlateLoadImages translates it when it makes the bitmap.
const char* const kLossPlateHint = TranslateNoop("Press R or click to try again (Y on a gamepad)");

void LossPlateEventHandler(void* data, unsigned code, void* payload)
{
    LossPlateState& state = *static_cast<LossPlateState*>(data);
    switch (code)
    {
    case kEventKeyDown:
        state.key_pressed = true;
        if (payload && *static_cast<const int*>(payload) == kLossPlateRetryKey)
            state.retry_pressed = true;
        break;
    case kEventKeyUp:
        // A release counts only after a press seen on this plate, so a key still held from play
        // does not close it. Any key closes it, but a retry needs the retry key both pressed and
        // released here. If R was held from play and Space is then pressed, releasing R closes the
        // plate without a retry.
        if (state.key_pressed)
        {
            state.done = true;
            state.retry
                = state.retry_pressed && payload && *static_cast<const int*>(payload) == kLossPlateRetryKey;
        }
        break;
    case kEventMouseDown:
        state.mouse_pressed = true;
        break;
    case kEventMouseUp:
        // The same rule holds for the mouse: a button held since play has to be pressed again.
        if (state.mouse_pressed)
        {
            state.done = true;
            state.retry = true;
        }
        break;
    case kEventQuit:
        state.done = true;
        break;
    default:
        break;
    }
}

void LossPlateRunLogic(LossPlateState& state, double frameTime)
{
    // Zero or negative frame times are ignored, so the plate's clock never runs backward.
    if (frameTime > 0)
        state.time += frameTime;
    // Running out of time leaves `retry` as it is, which is false unless a release has set it.
    if (state.time >= kLossPlateSeconds)
        state.done = true;
}

void LossPlateDraw(const LossPlateState& state)
{
    const CScreenSize size = KestrelEngine_GetSize();
    const int m = size.width < size.height ? size.width : size.height;
    double fade = state.time / kLossPlateFadeSeconds;
    fade = fade < 1 ? (fade > 0 ? fade : 0) : 1;

    kgl_ProjectionPushMatrix();
    kgl_ProjectionTranslate(size.width / 2, size.height / 2);
    // After the scaling one unit is the smaller side of the canvas and the origin is its centre.
    // At 1920 by 1080 the half sizes are about 0.889 and 0.5, so the shade covers the whole
    // canvas.
    kgl_ProjectionScale(m);
    // The level stays in view, dimmed, so the player sees how it ended.
    const double halfWidth = 0.5 * size.width / m, halfHeight = 0.5 * size.height / m;
    kgl_color(0, 0, 0, 0.45 * fade);
    kgl_draw_textured_quad(state.shade_texture, -halfWidth, -halfHeight, halfWidth, halfHeight, 1, 1, 0, 0);
    // The plate's picture is 4 : 1.
    kgl_color(1, 1, 1, fade);
    kgl_draw_textured_quad(state.plate_texture, -0.5, -0.125, 0.5, 0.125, 1, 1, 0, 0);
    // The hint's bitmap is 16 : 1, under the plate, on a band of the plate's dark glass so that it reads
    // over the bright bubbles of the pile.
    if (state.hint_right > state.hint_left)
    {
        // hint_left and hint_right are fractions of the hint's width, mapped onto its quad from
        // -0.4 to 0.4. With 0.25 and 0.75 the letters span -0.2 to 0.2 and the band, with its
        // margin, -0.22 to 0.22.
        const double pad = 0.02;
        kgl_color(0.05, 0.04, 0.17, 0.72 * fade);
        kgl_draw_textured_quad(state.shade_texture, -0.4 + 0.8 * state.hint_left - pad, -0.205,
            -0.4 + 0.8 * state.hint_right + pad, -0.145, 1, 1, 0, 0);
        // Back to white, or the hint would be drawn in the band's dark colour.
        kgl_color(1, 1, 1, fade);
    }
    kgl_draw_textured_quad(state.hint_texture, -0.4, -0.2, 0.4, -0.15, 1, 1, 0, 0);
    kgl_color();
    kgl_ProjectionPopMatrix();
}

void LossPlateLoadImages(LossPlateState& state)
{
    KestrelEngine_LoadPicture(state.plate_bitmap, state.plate_texture, "text_out_of_bubbles");
    // A plain white picture can be stretched to any size and takes its colour from kgl_color, so
    // one texture serves both the shade and the band.
    wxImage white(4, 4);
    white.SetRGB(wxRect(0, 0, 4, 4), 255, 255, 255);
    state.shade_bitmap = KestrelEngine_CreateBitmap(white);
    state.shade_texture = KestrelEngine_CreateTexture(state.shade_bitmap, false);
    // White on black, made see-through by its brightness so only the letters show over the level.
    state.hint_bitmap = CreateTextBitmap(Translate(kLossPlateHint), 512, 32);
    state.hint_left = state.hint_right = 0;
    if (state.hint_bitmap && state.hint_bitmap->width > 0)
    {
        // Starting values that cross over: if no pixel is bright enough, first stays above last,
        // both fractions stay 0 and LossPlateDraw leaves the band out.
        uint32_t first = state.hint_bitmap->width, last = 0;
        for (uint32_t y = 0; y < state.hint_bitmap->height; ++y)
        {
            uint8_t* p = state.hint_bitmap->data + y * state.hint_bitmap->stride;
            for (uint32_t x = 0; x < state.hint_bitmap->width; ++x, p += 4)
            {
                // The brightest channel becomes the alpha and the colour turns white. A grey edge
                // pixel of 128 becomes white at alpha 128, so the letters keep smooth edges over
                // the level.
                p[3] = p[0] > p[1] ? (p[0] > p[2] ? p[0] : p[2]) : (p[1] > p[2] ? p[1] : p[2]);
                p[0] = p[1] = p[2] = 255;
                // Very faint pixels do not count towards the extent of the letters.
                if (p[3] > 16)
                {
                    first = x < first ? x : first;
                    last = x > last ? x : last;
                }
            }
        }
        if (first <= last)
        {
            state.hint_left = double(first) / state.hint_bitmap->width;
            // One is added because `last` is itself a lit column. In a bitmap 512 wide with
            // letters in columns 100 to 411 the fractions are about 0.195 and 0.805.
            state.hint_right = double(last + 1) / state.hint_bitmap->width;
        }
    }
    // Made after the loop, so that the texture gets the changed pixels.
    state.hint_texture = KestrelEngine_CreateTexture(state.hint_bitmap, true);
}

void LossPlateFreeImages(LossPlateState& state)
{
    KestrelEngine_FreePicture(state.plate_bitmap, state.plate_texture);
    KestrelEngine_FreePicture(state.shade_bitmap, state.shade_texture);
    KestrelEngine_FreePicture(state.hint_bitmap, state.hint_texture);
}

bool GameShowLossPlate(GameState& level)
{
    LossPlateState state {};
    LossPlateLoadImages(state);
    const KestrelScreenAwake awake;
    KestrelEngine_RunScreen(
        LossPlateEventHandler, &state, KestrelScreenOrder::kEventsFirst, [&] { return state.done; },
        [&](double seconds) { LossPlateRunLogic(state, seconds); },
        [&]
        {
            // The level is drawn first and the plate over it. Nothing in this loop steps the
            // level; it is only drawn again.
            GameDisplayDrawFrame(level);
            LossPlateDraw(state);
        });
    LossPlateFreeImages(state);
    return state.retry;
}
