#include <wx/wx.h>

#include "FramePacing.h"

#include <wx/utils.h>

#include <GL/glx.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace
{

// A pause this long between two swaps (a menu, the game left) is no measure of the swap.
const int64_t kPause = 250000;
// The swap is checked over windows this long.
const int64_t kCheckWindow = 500000;

bool HasExtension(const char* list, const char* name)
{
    if (!list)
        return false;
    const size_t length = strlen(name);
    for (const char* p = strstr(list, name); p; p = strstr(p + length, name))
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0'))
            return true;
    return false;
}

template <typename Function> Function Lookup(const char* name)
{
    return reinterpret_cast<Function>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

} // namespace

bool PlatformPacing_RequestVsync(unsigned long xwindow)
{
    Display* display = wxGetX11Display();
    if (!display || !glXGetCurrentContext())
        return false;
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    if (HasExtension(extensions, "GLX_EXT_swap_control") && xwindow != 0)
    {
        typedef void (*SwapIntervalEXT)(Display*, GLXDrawable, int);
        if (SwapIntervalEXT set = Lookup<SwapIntervalEXT>("glXSwapIntervalEXT"))
        {
            set(display, GLXDrawable(xwindow), 1);
            return true;
        }
    }
    if (HasExtension(extensions, "GLX_MESA_swap_control"))
    {
        typedef int (*SwapIntervalMESA)(unsigned int);
        if (SwapIntervalMESA set = Lookup<SwapIntervalMESA>("glXSwapIntervalMESA"))
            if (set(1) == 0)
                return true;
    }
    if (HasExtension(extensions, "GLX_SGI_swap_control"))
    {
        typedef int (*SwapIntervalSGI)(int);
        if (SwapIntervalSGI set = Lookup<SwapIntervalSGI>("glXSwapIntervalSGI"))
            if (set(1) == 0)
                return true;
    }
    return false;
}

double PlatformPacing_RefreshRate(int modeRefresh)
{
    return modeRefresh >= 20 && modeRefresh <= 500 ? double(modeRefresh) : 60.0;
}

int64_t PlatformPacing_Now()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void PlatformPacing_Sleep(int64_t microseconds)
{
    if (microseconds > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

void CFramePacer::Start(int64_t period, bool vsyncRequested)
{
    *this = CFramePacer();
    mPeriod = period > 0 ? period : 16667;
    mTrustSwap = vsyncRequested;
}

int64_t CFramePacer::AfterSwap(int64_t now)
{
    if (mTrustSwap)
    {
        // A driver may accept the swap interval and still not wait (software OpenGL does): a loop
        // that shows more frames than the display can is not synchronised, and sleeps from then on.
        if (!mHaveLast || now - mLast > kPause)
        {
            mWindowStart = now;
            mWindowFrames = 0;
        }
        else
        {
            ++mWindowFrames;
            const int64_t span = now - mWindowStart;
            if (span >= kCheckWindow)
            {
                if (mWindowFrames * mPeriod * 4 > span * 5)
                    mTrustSwap = false;
                mWindowStart = now;
                mWindowFrames = 0;
            }
        }
        mHaveLast = true;
        mLast = now;
        if (mTrustSwap)
            return 0;
    }

    // The next frame begins a period after the last one was due, so the time a sleep oversleeps
    // does not add up; a frame late by more than a period (or the first after a pause) starts the
    // schedule afresh rather than hurrying to catch up.
    if (!mHaveDue || now - mDue > mPeriod)
        mDue = now;
    mHaveDue = true;
    const int64_t wait = mDue - now;
    mDue += mPeriod;
    return wait > 0 ? wait : 0;
}

bool CFrameFigures::Add(int64_t now)
{
    if (!mHaveLast || now - mLast > 1000000)
    {
        mHaveLast = true;
        mLast = now;
        mStart = now;
        mFrames = 0;
        mWorst = 0;
        return false;
    }
    const int64_t frame = now - mLast;
    mLast = now;
    ++mFrames;
    if (frame > mWorst)
        mWorst = frame;
    const int64_t span = now - mStart;
    if (span < 1000000)
        return false;
    mFramesPerSecond = mFrames * 1e6 / double(span);
    mWorstFrameMs = mWorst / 1000.0;
    mStart = now;
    mFrames = 0;
    mWorst = 0;
    return true;
}
