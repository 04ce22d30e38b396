// What every screen shares: its loop over the frames, and its pictures loaded as bitmap and texture.
#pragma once

#include "KestrelEngine.h"

// Where a screen pumps the toolkit's events in its frame.
enum class KestrelScreenOrder
{
    // Events first, then the frame; a frame is not begun once the screen is done. Screens of play.
    kEventsFirst,
    // The step first (by the last frame's time), the frame, then the events. Menus and celebrations.
    kStepFirst,
};

// While one lives, the frames of the screens it covers keep the display from blanking: a level in
// play, the tutorial, a celebration. Menus, the pause and the game left in the background let the
// display sleep, since no frames run there.
class KestrelScreenAwake
{
public:
    // Starts keeping the frames of play awake.
    KestrelScreenAwake();
    // Stops it; the display may sleep a moment after the last frame.
    ~KestrelScreenAwake();
    KestrelScreenAwake(const KestrelScreenAwake&) = delete;
    KestrelScreenAwake& operator=(const KestrelScreenAwake&) = delete;
};
// Keeps the display awake a moment beyond this frame when a KestrelScreenAwake lives; else nothing.
void KestrelEngine_KeepScreenAwake();

// Runs a screen until done() or the quit flag: pushes handler with user data, then each frame calls
// step(seconds since the last frame) and draw() between the frame's begin and end, and pops the
// handler. A frame is drawn and presented only when it differs from the one on screen. done, step
// and draw are called on the main thread only.
template <class Done, class Step, class Draw>
void KestrelEngine_RunScreen(KestrelEventHandler handler, void* user, KestrelScreenOrder order, Done done,
    Step step, Draw draw)
{
    KestrelEngine_PushEventHandler(handler, user);
    KestrelEngine_InvalidateScreen();
    while (!done() && !Kestrel_WantsQuit())
    {
        if (order == KestrelScreenOrder::kEventsFirst)
        {
            KestrelEngine_Idle();
            if (done() || Kestrel_WantsQuit())
                break;
            KestrelEngine_BeginScreenFrame();
            step(KestrelEngine_GetFrameDeltaTime() / 1000.0);
            draw();
            KestrelEngine_EndFrame();
            KestrelEngine_KeepScreenAwake();
        }
        else
        {
            step(KestrelEngine_GetFrameDeltaTime() / 1000.0);
            KestrelEngine_BeginScreenFrame();
            draw();
            KestrelEngine_EndFrame();
            KestrelEngine_KeepScreenAwake();
            KestrelEngine_Idle();
        }
    }
    KestrelEngine_PopEventHandler();
}

// Loads a PNG resource into bitmap and the texture made of it; both null if it does not load.
void KestrelEngine_LoadPicture(Bitmap*& bitmap, Texture*& texture, const char* name, bool alpha = true);
// Loads a rectangle of a PNG resource into bitmap and the texture made of it.
void KestrelEngine_LoadPicture(Bitmap*& bitmap, Texture*& texture, const char* name, unsigned int x,
    unsigned int y, unsigned int width, unsigned int height, bool alpha = true);
// Frees the texture and then the bitmap it was made of, and nulls both; nulls are ignored.
void KestrelEngine_FreePicture(Bitmap*& bitmap, Texture*& texture);
