#include "Lifecycle.h"

#include <csignal>
#include <unistd.h>

#include <wx/utils.h>

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <glib-unix.h>

namespace
{
void (*sOnQuit)() = nullptr;
void (*sOnRaise)() = nullptr;
void (*sOnDisplayLost)() = nullptr;

// GLib turns the signal into a main-loop event through its own wake-up pipe, so these run as
// ordinary code on the main thread, inside whatever loop is pumping (a menu's too).
gboolean QuitSignal(gpointer)
{
    if (sOnQuit != nullptr)
        sOnQuit();
    return G_SOURCE_CONTINUE;
}

gboolean RaiseSignal(gpointer)
{
    if (sOnRaise != nullptr)
        sOnRaise();
    return G_SOURCE_CONTINUE;
}

int DisplayLost(Display*)
{
    if (sOnDisplayLost != nullptr)
        sOnDisplayLost();
    // Xlib must not return from here; the toolkit's clean-up would talk to the dead display.
    _exit(0);
}

int sGlxError = 0;
int RecordError(Display*, XErrorEvent* event)
{
    sGlxError = event->error_code;
    return 0;
}
} // namespace

void PlatformLifecycle_WatchSignals(void (*on_quit)(), void (*on_raise)())
{
    sOnQuit = on_quit;
    sOnRaise = on_raise;
    for (int signal : { SIGTERM, SIGINT, SIGHUP })
        g_unix_signal_add(signal, QuitSignal, nullptr);
    g_unix_signal_add(SIGUSR1, RaiseSignal, nullptr);
}

bool PlatformLifecycle_AskToRaise(long pid)
{
    return pid > 0 && pid != static_cast<long>(getpid()) && kill(static_cast<pid_t>(pid), SIGUSR1) == 0;
}

void PlatformLifecycle_OnDisplayLost(void (*on_lost)())
{
    sOnDisplayLost = on_lost;
    XSetIOErrorHandler(DisplayLost);
}

namespace
{
// The toolkit's own connection to the X server, or null when it has none (no display yet, or not X).
Display* ToolkitDisplay()
{
    const wxDisplayInfo info = wxGetDisplayInfo();
    return info.type == wxDisplayX11 ? static_cast<Display*>(info.dpy) : nullptr;
}
} // namespace

bool PlatformLifecycle_CheckOpenGL(std::string& problem)
{
    // The check asks on the toolkit's connection where there is one: the driver it loads stays loaded
    // for the game's own context, instead of being loaded again once a connection of its own closes.
    Display* shared = ToolkitDisplay();
    Display* display = shared != nullptr ? shared : XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        problem = "the X display cannot be opened";
        return false;
    }
    int error_base = 0, event_base = 0;
    bool ok = glXQueryExtension(display, &error_base, &event_base);
    if (!ok)
        problem = "the X display offers no GLX (OpenGL) extension";
    int attributes[]
        = { GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1, None };
    XVisualInfo* visual = ok ? glXChooseVisual(display, DefaultScreen(display), attributes) : nullptr;
    if (ok && visual == nullptr)
    {
        ok = false;
        problem = "no double-buffered RGBA OpenGL visual is available";
    }
    if (ok)
    {
        // A failed context is reported as an X error; caught here, it must not reach the toolkit's
        // handler, which ends the program.
        XSync(display, False);
        sGlxError = 0;
        XErrorHandler old = XSetErrorHandler(RecordError);
        GLXContext context = glXCreateContext(display, visual, nullptr, True);
        XSync(display, False);
        XSetErrorHandler(old);
        if (context == nullptr || sGlxError != 0)
        {
            ok = false;
            problem = "no OpenGL context can be made (are the Mesa OpenGL drivers, libgl1-mesa-dri, or "
                      "the graphics card's driver installed?)";
        }
        if (context != nullptr)
            glXDestroyContext(display, context);
    }
    if (visual != nullptr)
        XFree(visual);
    if (shared == nullptr)
        XCloseDisplay(display);
    return ok;
}
