#include "Lifecycle.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// The single-copy lock and the socket later copies knock on; -1 while not held.
int sLockFd = -1;
int sListenFd = -1;
std::string sSocketPath;

const char kRaiseRequest[] = "raise\n";

// A folder that only this user can enter: owned by us, no access for group or others, not a link.
bool PrivateFolder(const std::string& path, std::string& problem)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
    {
        problem = path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode))
        problem = path + " is not a folder";
    else if (info.st_uid != getuid())
        problem = path + " belongs to another user";
    else if ((info.st_mode & 077) != 0)
        problem = path + " can be entered by other users";
    else
        return true;
    return false;
}

bool SocketAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

// The peer of a connected socket runs as this user.
bool PeerIsUs(int fd)
{
    ucred credentials;
    socklen_t size = sizeof credentials;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == getuid();
}

// Tells the copy listening on path to come to the front; false when no copy of ours answers.
bool KnockOn(const std::string& path)
{
    sockaddr_un address;
    if (!SocketAddress(path, address))
        return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool told = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && PeerIsUs(fd)
        && send(fd, kRaiseRequest, sizeof kRaiseRequest - 1, MSG_NOSIGNAL)
            == static_cast<ssize_t>(sizeof kRaiseRequest - 1);
    close(fd);
    return told;
}

bool Listen(const std::string& path, std::string& problem)
{
    sockaddr_un address;
    if (!SocketAddress(path, address))
    {
        problem = path + ": the name is too long for a socket";
        return false;
    }
    // Whatever is left there belonged to a copy that has ended: we hold the lock now.
    unlink(path.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0)
    {
        problem = path + ": " + std::strerror(errno);
        if (fd >= 0)
            close(fd);
        return false;
    }
    sListenFd = fd;
    sSocketPath = path;
    return true;
}

// Accepts one waiting connection and reads its request; true when it was a raise request of ours.
bool AcceptRequest()
{
    int fd = accept4(sListenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return false;
    bool raise = false;
    if (PeerIsUs(fd))
    {
        // The knocking copy writes its request at once; a silent peer must not hold up the game.
        pollfd wait = { fd, POLLIN, 0 };
        char request[sizeof kRaiseRequest] = {};
        if (poll(&wait, 1, 500) == 1 && recv(fd, request, sizeof request - 1, MSG_DONTWAIT) > 0)
            raise = std::strcmp(request, kRaiseRequest) == 0;
    }
    close(fd);
    return raise;
}

gboolean RaiseRequest(gint, GIOCondition, gpointer)
{
    if (AcceptRequest() && sOnRaise != nullptr)
        sOnRaise();
    return G_SOURCE_CONTINUE;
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
    if (sListenFd >= 0)
        g_unix_fd_add(sListenFd, G_IO_IN, RaiseRequest, nullptr);
}

std::string PlatformLifecycle_LockFolder(std::string& problem)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string runtime_problem;
    if (runtime != nullptr && runtime[0] == '/' && PrivateFolder(runtime, runtime_problem))
        return runtime;
    // Without a runtime folder: one of our own under /tmp, which does not outlive the machine's run.
    const std::string folder = "/tmp/orbvault-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    {
        problem = folder + ": " + std::strerror(errno);
        return std::string();
    }
    if (!PrivateFolder(folder, problem))
        return std::string();
    return folder;
}

PlatformInstance PlatformLifecycle_ClaimInstance(
    const std::string& folder, const std::string& name, std::string& problem)
{
    if (sLockFd >= 0)
        return kInstanceFirst;
    if (folder.empty() || !PrivateFolder(folder, problem))
        return kInstanceUnchecked;
    const std::string lock_path = folder + "/" + name + ".lock";
    const std::string socket_path = folder + "/" + name + ".socket";
    int fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat info;
    if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid()))
    {
        // Not a lock of ours (left by another user, root perhaps, in our folder): put our own there.
        close(fd);
        unlink(lock_path.c_str());
        fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // A copy started at the same instant may have put its lock there first.
        if (fd < 0 && errno == EEXIST)
            fd = open(lock_path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0)
    {
        problem = lock_path + ": " + std::strerror(errno);
        return kInstanceUnchecked;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
    {
        // Whatever an older copy wrote into it (a process id) means nothing now.
        (void)!ftruncate(fd, 0);
        sLockFd = fd;
        if (!Listen(socket_path, problem))
        {
            PlatformLifecycle_ReleaseInstance();
            return kInstanceUnchecked;
        }
        return kInstanceFirst;
    }
    close(fd);
    // The holder may have taken the lock a moment ago and not be listening yet.
    for (int attempt = 0; attempt < 30; ++attempt)
    {
        if (KnockOn(socket_path))
            return kInstanceAnother;
        usleep(100 * 1000);
    }
    // A copy that holds the lock but does not answer still runs: starting a second one beside it
    // would have two games write one settings file.
    problem = "another copy of the game holds " + lock_path + " but does not answer";
    return kInstanceAnother;
}

bool PlatformLifecycle_TakeRaiseRequest(int timeout_ms)
{
    if (sListenFd < 0)
        return false;
    pollfd wait = { sListenFd, POLLIN, 0 };
    return poll(&wait, 1, timeout_ms) == 1 && AcceptRequest();
}

void PlatformLifecycle_ReleaseInstance()
{
    if (sListenFd >= 0)
    {
        close(sListenFd);
        unlink(sSocketPath.c_str());
        sListenFd = -1;
    }
    if (sLockFd >= 0)
    {
        close(sLockFd);
        sLockFd = -1;
    }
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

// GTK and GDK, which the toolkit has loaded, are reached by name, so the platform needs no GTK headers.
namespace
{
template <typename Function> Function Gtk(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}
} // namespace

void PlatformLifecycle_NameProgram(const char* id)
{
    g_set_prgname(id);
    if (auto set_class = Gtk<void (*)(const char*)>("gdk_set_program_class"))
        set_class(id);
}

void PlatformLifecycle_SetDefaultIcons(const std::vector<std::string>& png_files)
{
    auto load = Gtk<void* (*)(const char*, GError**)>("gdk_pixbuf_new_from_file");
    auto set_list = Gtk<void (*)(GList*)>("gtk_window_set_default_icon_list");
    auto unref = Gtk<void (*)(gpointer)>("g_object_unref");
    if (load == nullptr || set_list == nullptr || unref == nullptr)
        return;
    GList* pictures = nullptr;
    for (const std::string& file : png_files)
        if (void* picture = load(file.c_str(), nullptr))
            pictures = g_list_append(pictures, picture);
    if (pictures == nullptr)
        return;
    set_list(pictures);
    g_list_free_full(pictures, unref);
}

void PlatformLifecycle_MarkWindow(void* gtk_widget, const char* id)
{
    auto get_window = Gtk<void* (*)(void*)>("gtk_widget_get_window");
    auto set_property = Gtk<void (*)(void*, const char*, const char*)>("gdk_x11_window_set_utf8_property");
    auto x11_type = Gtk<gsize (*)()>("gdk_x11_window_get_type");
    auto is_a = Gtk<gboolean (*)(void*, gsize)>("g_type_check_instance_is_a");
    if (gtk_widget == nullptr || get_window == nullptr || set_property == nullptr || x11_type == nullptr
        || is_a == nullptr)
        return;
    void* window = get_window(gtk_widget);
    // Under Wayland proper the window is not an X window and the id comes from elsewhere.
    if (window == nullptr || !is_a(window, x11_type()))
        return;
    set_property(window, "_GTK_APPLICATION_ID", id);
    // The toolkit gives WM_CLASS its own application name as the class; docks match the desktop entry.
    auto get_xid = Gtk<unsigned long (*)(void*)>("gdk_x11_window_get_xid");
    auto get_display = Gtk<void* (*)(void*)>("gdk_window_get_display");
    auto get_xdisplay = Gtk<Display* (*)(void*)>("gdk_x11_display_get_xdisplay");
    if (get_xid == nullptr || get_display == nullptr || get_xdisplay == nullptr)
        return;
    XClassHint hint;
    hint.res_name = const_cast<char*>(id);
    hint.res_class = const_cast<char*>(id);
    XSetClassHint(get_xdisplay(get_display(window)), get_xid(window), &hint);
}

void PlatformLifecycle_DismissMessageBox(void* gtk_dialog)
{
    // GTK_RESPONSE_DELETE_EVENT: what closing the box from the window manager answers.
    const int kResponseDeleteEvent = -4;
    auto respond = Gtk<void (*)(void*, int)>("gtk_dialog_response");
    if (gtk_dialog != nullptr && respond != nullptr)
        respond(gtk_dialog, kResponseDeleteEvent);
}
