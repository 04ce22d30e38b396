// A desktop's screen saver service on the session bus (org.freedesktop.ScreenSaver) that only
// writes down what it is asked: "inhibit APP REASON COOKIE" and "uninhibit COOKIE", one line each,
// to the file given. Writes "ready" once it owns its name. For the scripts that watch the game.
#include <gio/gio.h>

#include <cstdio>

namespace
{
FILE* gLog = nullptr;
guint32 gNextCookie = 1;

const char kInterface[]
    = "<node><interface name='org.freedesktop.ScreenSaver'>"
      "<method name='Inhibit'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
      "<arg type='u' direction='out'/></method>"
      "<method name='UnInhibit'><arg type='u' direction='in'/></method>"
      "</interface></node>";

void Call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer)
{
    if (g_strcmp0(method, "Inhibit") == 0)
    {
        const gchar* application = nullptr;
        const gchar* reason = nullptr;
        g_variant_get(parameters, "(&s&s)", &application, &reason);
        const guint32 cookie = gNextCookie++;
        std::fprintf(gLog, "inhibit %s %s %u\n", application, reason, cookie);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", cookie));
    }
    else
    {
        guint32 cookie = 0;
        g_variant_get(parameters, "(u)", &cookie);
        std::fprintf(gLog, "uninhibit %u\n", cookie);
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
    std::fflush(gLog);
}

void Acquired(GDBusConnection* connection, const gchar*, gpointer)
{
    static const GDBusInterfaceVTable table = { Call, nullptr, nullptr, { nullptr } };
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kInterface, nullptr);
    g_dbus_connection_register_object(
        connection, "/org/freedesktop/ScreenSaver", info->interfaces[0], &table, nullptr, nullptr, nullptr);
    std::fputs("ready\n", gLog);
    std::fflush(gLog);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || (gLog = std::fopen(argv[1], "w")) == nullptr)
        return 2;
    g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.ScreenSaver", G_BUS_NAME_OWNER_FLAGS_NONE, Acquired,
        nullptr, nullptr, nullptr, nullptr);
    g_main_loop_run(g_main_loop_new(nullptr, FALSE));
    return 0;
}
