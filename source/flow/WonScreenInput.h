// The level-won and stage-won screens end on the same input.
#pragma once

#include "KestrelEngine.h"

// True for a quit, a mouse release, or the release of Escape, Return, Space or keypad Enter.
// Releases only, so a key still held from the level does not skip the screen.
inline bool WonScreenEndsOn(unsigned code, const void* payload)
{
    if (code == kEventQuit || code == kEventMouseUp)
        return true;
    if (code != kEventKeyUp)
        return false;
    const int key = *static_cast<const int*>(payload);
    return key == WXK_ESCAPE || key == WXK_RETURN || key == WXK_SPACE || key == WXK_NUMPAD_ENTER;
}
