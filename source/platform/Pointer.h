// Cursor services: hide, show, detach for relative motion, position and warping.
#pragma once

#include <cstdint>

class wxWindow;

// One implementation of the cursor services; tests install a recording one.
struct PlatformPointerBackend
{
    void (*hide)();
    void (*show)();
    void (*detach)();
    void (*attach)();
    void (*get_position)(int32_t* x, int32_t* y);
    void (*warp)(float x, float y);
    void (*get_delta)(int32_t* dx, int32_t* dy);
};

// Installs a backend (null restores the desktop one); returns the previous one.
const PlatformPointerBackend* PlatformPointer_SetBackend(const PlatformPointerBackend* backend);
// The window whose cursor is hidden and in whose centre a detached cursor is held; may be null.
void PlatformPointer_SetWindow(wxWindow* window);
// Makes the cursor invisible over the game window.
void PlatformPointer_Hide();
// Makes the cursor visible again.
void PlatformPointer_Show();
// Holds the cursor still while the mouse keeps reporting motion.
void PlatformPointer_Detach();
// Lets the cursor follow the mouse again.
void PlatformPointer_Attach();
// The cursor's position in screen pixels, origin top-left.
void PlatformPointer_GetPosition(int32_t* x, int32_t* y);
// Moves the cursor to a point in screen pixels.
void PlatformPointer_Warp(float x, float y);
// The mouse motion in pixels since the previous call.
void PlatformPointer_GetDelta(int32_t* dx, int32_t* dy);
