// Prints the X server's screen saver state on $DISPLAY: "on", "off" or "disabled" (and fails when
// the server has no MIT-SCREEN-SAVER extension), for the scripts that watch the real game. With
// "timeout N" it first sets the server's saver to blank the screen after N seconds without input.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 2;
    int event_base = 0, error_base = 0;
    if (!XScreenSaverQueryExtension(display, &event_base, &error_base))
        return 3;
    if (argc == 3 && std::strcmp(argv[1], "timeout") == 0)
    {
        XSetScreenSaver(display, std::atoi(argv[2]), 0, PreferBlanking, DefaultExposures);
        XSync(display, False);
    }
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    XScreenSaverQueryInfo(display, DefaultRootWindow(display), info);
    std::puts(info->state == ScreenSaverOn ? "on" : info->state == ScreenSaverOff ? "off" : "disabled");
    XFree(info);
    XCloseDisplay(display);
    return 0;
}
