// Frame pacing: the game draws no faster than the display shows frames, and never spins while it
// waits. Vertical sync where the driver gives it; otherwise the loop sleeps until the next frame is
// due. Times are microseconds of a steady clock.
#pragma once

#include <cstdint>

// Asks the driver to wait for the vertical blank at every swap of the window (swap interval 1),
// through whichever GLX swap-control extension it offers; false when it offers none. The window's
// OpenGL context must be current.
bool PlatformPacing_RequestVsync(unsigned long xwindow);

// The display's refresh rate as its mode gives it; 60 Hz when the mode does not say or says
// something no display does.
double PlatformPacing_RefreshRate(int modeRefresh);

// Microseconds on a steady clock, for pacing and the frame figures.
int64_t PlatformPacing_Now();

// Sleeps for the given number of microseconds; nothing for zero or less.
void PlatformPacing_Sleep(int64_t microseconds);

// Decides how long the frame loop sleeps after each swap.
class CFramePacer
{
public:
    // Starts pacing to frames of the given length; with vsyncRequested the swap is trusted to wait
    // for the display until the loop is seen running faster than the display shows.
    void Start(int64_t period, bool vsyncRequested);

    // Called right after each swap: the microseconds to sleep before the next frame begins.
    int64_t AfterSwap(int64_t now);

    // Whether the swap itself is what paces the loop (vertical sync in force).
    bool SwapPaces() const { return mTrustSwap; }

    int64_t Period() const { return mPeriod; }

private:
    int64_t mPeriod = 16667;
    bool mTrustSwap = false;

    // Sleeping: when the next frame is due to begin.
    bool mHaveDue = false;
    int64_t mDue = 0;

    // Checking the swap: frames counted since the window began.
    bool mHaveLast = false;
    int64_t mLast = 0;
    int64_t mWindowStart = 0;
    int mWindowFrames = 0;
};

// Frames per second and the longest frame of each second, for a player's bug report.
class CFrameFigures
{
public:
    // Counts a frame that was shown at now; true when a second is complete and the figures below
    // describe it. A gap of over a second (a menu, the game left) starts a new second.
    bool Add(int64_t now);

    double FramesPerSecond() const { return mFramesPerSecond; }
    double WorstFrameMs() const { return mWorstFrameMs; }

private:
    bool mHaveLast = false;
    int64_t mLast = 0;
    int64_t mStart = 0;
    int mFrames = 0;
    int64_t mWorst = 0;
    double mFramesPerSecond = 0;
    double mWorstFrameMs = 0;
};
