#include "ScreenSaver.h"

#include <cstdlib>
#include <string>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <gio/gio.h>
#include <unistd.h>

namespace
{
bool sAwake = false;
gint64 sUntil = 0; // monotonic microseconds
guint sTimer = 0;
Display* sDisplay = nullptr; // a connection of our own: the suspension lasts while it is open
GDBusConnection* sBus = nullptr;
guint32 sCookie = 0;

// Only a bus that is there: without one, GIO would try to start a bus of its own.
bool SessionBusExists()
{
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime != nullptr && access((std::string(runtime) + "/bus").c_str(), F_OK) == 0;
}

void InhibitOverBus()
{
    if (!SessionBusExists())
        return;
    if (sBus == nullptr)
        sBus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (sBus == nullptr)
        return;
    // A desktop without the service answers at once with an error; a hung one must not stall play.
    GVariant* reply
        = g_dbus_connection_call_sync(sBus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
            "org.freedesktop.ScreenSaver", "Inhibit", g_variant_new("(ss)", "Orb Vault", "Playing"),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 500, nullptr, nullptr);
    if (reply == nullptr)
        return;
    g_variant_get(reply, "(u)", &sCookie);
    g_variant_unref(reply);
}

void UninhibitOverBus()
{
    if (sBus == nullptr || sCookie == 0)
        return;
    GVariant* reply = g_dbus_connection_call_sync(sBus, "org.freedesktop.ScreenSaver",
        "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "UnInhibit",
        g_variant_new("(u)", sCookie), nullptr, G_DBUS_CALL_FLAGS_NONE, 500, nullptr, nullptr);
    if (reply != nullptr)
        g_variant_unref(reply);
    sCookie = 0;
}

void SuspendXScreenSaver(bool suspend)
{
    if (suspend && sDisplay == nullptr)
        sDisplay = XOpenDisplay(nullptr);
    if (sDisplay == nullptr)
        return;
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (XScreenSaverQueryExtension(sDisplay, &event_base, &error_base)
        && XScreenSaverQueryVersion(sDisplay, &major, &minor) && (major > 1 || (major == 1 && minor >= 1)))
    {
        XScreenSaverSuspend(sDisplay, suspend ? True : False);
        // Suspending alone does not end a blank that began a moment ago.
        if (suspend)
            XResetScreenSaver(sDisplay);
        XFlush(sDisplay);
    }
    if (!suspend)
    {
        XCloseDisplay(sDisplay);
        sDisplay = nullptr;
    }
}

gboolean CheckHold(gpointer)
{
    if (g_get_monotonic_time() < sUntil)
        return G_SOURCE_CONTINUE;
    sTimer = 0;
    PlatformScreenSaver_Release();
    return G_SOURCE_REMOVE;
}
} // namespace

void PlatformScreenSaver_KeepAwake(unsigned hold_ms)
{
    sUntil = g_get_monotonic_time() + gint64(hold_ms) * 1000;
    if (sTimer == 0)
        sTimer = g_timeout_add(250, CheckHold, nullptr);
    if (sAwake)
        return;
    sAwake = true;
    InhibitOverBus();
    SuspendXScreenSaver(true);
}

void PlatformScreenSaver_Release()
{
    if (sTimer != 0)
    {
        g_source_remove(sTimer);
        sTimer = 0;
    }
    if (!sAwake)
        return;
    sAwake = false;
    UninhibitOverBus();
    SuspendXScreenSaver(false);
}

bool PlatformScreenSaver_IsKeptAwake()
{
    return sAwake;
}
