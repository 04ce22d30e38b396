// Keeping the screen awake while the player watches the game without touching the keyboard or the
// mouse (a gamepad's input does not reach the X server, and a level may be watched a while).
#pragma once

// Keeps the screen from blanking for hold_ms from now; called every frame of play, so the screen may
// sleep again hold_ms after the frames stop (a menu, the pause, the game left). Asks the desktop's
// screen saver over D-Bus (org.freedesktop.ScreenSaver) where one answers and suspends the X
// server's own screen saver too. Main thread only.
void PlatformScreenSaver_KeepAwake(unsigned hold_ms);
// Lets the screen sleep now.
void PlatformScreenSaver_Release();
// Whether the screen is being kept awake.
bool PlatformScreenSaver_IsKeptAwake();
