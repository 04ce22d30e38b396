/*
 * Detects a window manager by its property on the X root window, waits for it to activate a
 * window, and can run openbox as a child process for a scope. Scoped forks only when Runs() finds
 * nothing, then polls Runs() until the child has announced itself. mPid stays 0 unless a child is
 * left to end, so the destructor leaves a window manager it did not start alone.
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

bool WindowManagerSupport::Runs()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    bool found = false;
    if (check != None)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                &format, &count, &after, &data)
                == Success
            && data)
            found = count == 1;
        if (data)
            XFree(data);
    }
    XCloseDisplay(display);
    return found;
}

void WindowManagerSupport::Settle(wxTopLevelWindow* window)
{
    if (!window || !Runs())
        return;
    // The result is dropped: after 3 s without activation the rounds below still run.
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
        // Reached only when exec fails; _exit skips the exit handlers and stdio buffers copied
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
            // WNOHANG gives 0 while the child lives and its pid once reaped, so a failed start
            // ends the wait early.
            ended = waitpid(mPid, nullptr, WNOHANG) == mPid;
            return ended || Runs();
        },
        5,
        []
        {
            wxTheApp->Yield(true);
            wxMilliSleep(20);
        });
    // A reaped pid may be reused, so it must not reach kill(). After a plain timeout mPid is kept
    // and the destructor still ends the child.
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
