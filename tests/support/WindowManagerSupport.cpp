/*
 * Detects a live window manager on the X display, starts openbox for a scope when none runs, and
 * lets a window become active. Settle and Scoped both ask Runs first: Settle returns at once
 * without a manager, and Scoped forks a child only then. Their waiting loops yield to wxTheApp, so
 * the toolkit must be up by then.
 */
#include "support/WindowManagerSupport.h"
#include "support/Wait.h"

#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The window that a window property names, or None.
Window WindowProperty(Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
            &data)
            == Success
        && data && count == 1 && format == 32)
        named = *reinterpret_cast<Window*>(data);
    if (data)
        XFree(data);
    return named;
}

// Xlib's default handler ends the program, and the window id read from the root may name a window
// already destroyed.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }
} // namespace

bool WindowManagerSupport::Runs()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    bool found = false;
    // With True the atom is only looked up, so None means no client has ever named it on this
    // server.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check != None)
    {
        // A window manager that has ended leaves the root's property behind (on a server that does
        // not reset): only a live one's window names itself too.
        XErrorHandler previous = XSetErrorHandler(IgnoreErrors);
        const Window child = WindowProperty(display, DefaultRootWindow(display), check);
        found = child != None && WindowProperty(display, child, check) == child;
        // Errors still on their way arrive here, before the process-wide handler is put back.
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    XCloseDisplay(display);
    return found;
}

void WindowManagerSupport::MovePointer(int x, int y)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
    XSync(display, False);
    XCloseDisplay(display);
}

void WindowManagerSupport::Settle(wxTopLevelWindow* window)
{
    if (!window || !Runs())
        return;
    // The result is ignored: a window that never becomes active costs three seconds, not a
    // failure.
    WaitFor([window] { return window->IsActive(); }, 3,
        []
        {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->Yield(true);
            wxMilliSleep(5);
        });
    for (int i = 0; i < 10; ++i)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

WindowManagerSupport::Scoped::Scoped()
{
    if (Runs())
    {
        mReady = true;
        return;
    }
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        execlp("openbox", "openbox", "--sm-disable", (char*)nullptr);
        // Reached only when execlp fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    if (pid < 0)
        return;
    mPid = pid;
    bool ended = false;
    mReady = WaitFor(
        [this, &ended]
        {
            // WNOHANG yields 0 while the child runs and its pid once it has ended, which also
            // reaps it.
            ended = waitpid(mPid, nullptr, WNOHANG) == mPid;
            return ended || Runs();
        },
        5,
        []
        {
            wxTheApp->Yield(true);
            wxMilliSleep(20);
        });
    // WaitFor also returns true for an ended child. After a timeout mPid stays set, so the
    // destructor still stops the child.
    if (ended)
    {
        mReady = false;
        mPid = 0; // not installed, or it could not start
    }
}

WindowManagerSupport::Scoped::~Scoped()
{
    if (mPid <= 0)
        return;
    kill(mPid, SIGTERM);
    waitpid(mPid, nullptr, 0);
    // The windows it managed are handed back to the server.
    for (int i = 0; i < 10; ++i)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}
