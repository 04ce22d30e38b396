/* Starts the game and reports the processor time it has used, all of its threads together, when its
 * main menu has been drawn: the moment is the menu dialog's last drawing before the screen stays
 * still for a while, as the X server's damage reports tell it, so the figure needs nothing of the
 * game itself and measures any build alike.
 *
 *   startup_cpu QUIET_MS PROGRAM [ARGS...]
 *
 * Prints "cpu_ms=N threads_ms=N wall_ms=N" (processor time from /proc/PID/stat in clock ticks, the
 * same to the nanosecond for the threads still alive, and the wall time from the start) and
 * ends the game with SIGTERM, which it takes as Quit. Exit status 1 when no menu was drawn within
 * 30 s. Runs on $DISPLAY, which should have no window manager (the game's windows are then the
 * root's own children). */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/* The damage extension's few calls, found at run time: its development headers are not needed. */
typedef XID Damage;
typedef struct
{
    int type;
    unsigned long serial;
    Bool send_event;
    Display* display;
    Drawable drawable;
    Damage damage;
    int level;
    Bool more;
    Time timestamp;
    XRectangle area;
    XRectangle geometry;
} DamageNotifyEvent;
enum
{
    kDamageReportNonEmpty = 3,
    kDamageNotify = 0
};
static Bool (*pQueryExtension)(Display*, int*, int*);
static Damage (*pCreate)(Display*, Drawable, int);
static void (*pSubtract)(Display*, Damage, XID, XID);

static double Now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

/* utime + stime of the whole process in milliseconds; -1 when it cannot be read. */
static long CpuMs(pid_t pid)
{
    char path[64], buffer[4096];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE* file = fopen(path, "r");
    if (!file)
        return -1;
    size_t n = fread(buffer, 1, sizeof buffer - 1, file);
    fclose(file);
    buffer[n] = 0;
    /* The command name may hold spaces; the fields after it are counted from its closing bracket. */
    char* p = strrchr(buffer, ')');
    if (!p)
        return -1;
    unsigned long utime = 0, stime = 0;
    if (sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return -1;
    return (long)((utime + stime) * 1000 / sysconf(_SC_CLK_TCK));
}

/* The run time of the process's live threads in milliseconds, to the nanosecond (threads that have
 * ended are missing from it, which /proc/PID/stat counts, in whole clock ticks). */
static double LiveThreadsMs(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task", (int)pid);
    DIR* tasks = opendir(path);
    if (!tasks)
        return -1;
    double total = 0;
    struct dirent* task;
    while ((task = readdir(tasks)) != NULL)
    {
        if (task->d_name[0] == '.')
            continue;
        char file[300];
        snprintf(file, sizeof file, "%s/%s/schedstat", path, task->d_name);
        FILE* in = fopen(file, "r");
        unsigned long long ns = 0;
        if (in && fscanf(in, "%llu", &ns) == 1)
            total += ns / 1e6;
        if (in)
            fclose(in);
    }
    closedir(tasks);
    return total;
}

static int IgnoreErrors(Display* display, XErrorEvent* error)
{
    (void)display;
    (void)error;
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        fprintf(stderr, "usage: %s QUIET_MS PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const double quiet = atof(argv[1]);
    void* library = dlopen("libXdamage.so.1", RTLD_NOW);
    if (!library)
    {
        fprintf(stderr, "startup_cpu: libXdamage.so.1 is not installed\n");
        return 2;
    }
    pQueryExtension = (Bool(*)(Display*, int*, int*))dlsym(library, "XDamageQueryExtension");
    pCreate = (Damage(*)(Display*, Drawable, int))dlsym(library, "XDamageCreate");
    pSubtract = (void (*)(Display*, Damage, XID, XID))dlsym(library, "XDamageSubtract");
    Display* display = XOpenDisplay(NULL);
    int damageEvent = 0, damageError = 0;
    if (!display || !pQueryExtension || !pCreate || !pSubtract
        || !pQueryExtension(display, &damageEvent, &damageError))
    {
        fprintf(stderr, "startup_cpu: no X display with the damage extension\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    const Window root = DefaultRootWindow(display);
    XWindowAttributes rootAttributes;
    XGetWindowAttributes(display, root, &rootAttributes);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const double start = Now();
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(ConnectionNumber(display));
        execvp(argv[2], argv + 2);
        _exit(127);
    }

    long cpu = -1;
    double drawn = 0, wall = 0, threads = 0;
    int status = 1;
    for (;;)
    {
        const double now = Now();
        if (drawn > 0 && now - drawn >= quiet)
        {
            status = 0;
            break;
        }
        if (now - start > 30000)
            break;
        if (waitpid(pid, NULL, WNOHANG) == pid)
        {
            fprintf(stderr, "startup_cpu: the game ended before its menu was drawn\n");
            return 1;
        }
        if (XPending(display) == 0)
        {
            fd_set fds;
            FD_ZERO(&fds);
            FD_SET(ConnectionNumber(display), &fds);
            struct timeval wait = { 0, 5000 };
            select(ConnectionNumber(display) + 1, &fds, NULL, NULL, &wait);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.event == root)
        {
            pCreate(display, event.xmap.window, kDamageReportNonEmpty);
            XFlush(display);
        }
        else if (event.type == damageEvent + kDamageNotify)
        {
            const DamageNotifyEvent* damage = (const DamageNotifyEvent*)&event;
            pSubtract(display, damage->damage, None, None);
            const int w = damage->geometry.width, h = damage->geometry.height;
            /* The menu: neither the toolkit's small helper windows nor the full-screen game window. */
            if (w > 10 && h > 10 && (w < rootAttributes.width || h < rootAttributes.height))
            {
                const long reading = CpuMs(pid);
                if (reading >= 0)
                {
                    cpu = reading;
                    threads = LiveThreadsMs(pid);
                    drawn = Now();
                    wall = drawn - start;
                }
            }
        }
    }
    if (status == 0)
        printf("cpu_ms=%ld threads_ms=%.1f wall_ms=%.0f\n", cpu, threads, wall);
    else
        fprintf(stderr, "startup_cpu: no menu was drawn within 30 s\n");
    kill(pid, SIGTERM);
    for (int i = 0; i < 100 && waitpid(pid, NULL, WNOHANG) != pid; ++i)
        usleep(50000);
    if (waitpid(pid, NULL, WNOHANG) == 0)
    {
        kill(pid, SIGKILL);
        waitpid(pid, NULL, 0);
    }
    return status;
}
