// Test support for displays with and without a window manager.
#pragma once

class wxTopLevelWindow;

namespace WindowManagerSupport
{
// True when a window manager (one that announces itself, as every current one does) runs on the
// display.
bool Runs();

// Puts the pointer at (x, y) on the screen. Without a window manager the keyboard goes to the window
// under the pointer.
void MovePointer(int x, int y);

// A window manager maps, places and focuses a new window in its own time, and what is drawn before
// that may never reach the screen: waits until it has given the window the keyboard (at most 3 s).
// Without a window manager the window is on the screen as soon as it is shown.
void Settle(wxTopLevelWindow* window);

// Starts a window manager (openbox) on the display for its lifetime when none runs; Ready() tells
// whether one runs now.
class Scoped
{
public:
    Scoped();
    ~Scoped();
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
    bool Ready() const { return mReady; }

private:
    int mPid = 0;
    bool mReady = false;
};
}
