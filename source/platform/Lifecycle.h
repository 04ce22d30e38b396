// The process's life on a Unix desktop: termination signals, a raise request from a second copy, the
// loss of the X display, and whether OpenGL can work at all.
#pragma once

#include <string>
#include <vector>

// Calls on_quit from the main loop (never inside the signal handler) when SIGTERM, SIGINT or SIGHUP
// arrives, and on_raise when a later copy asks through the instance socket (or SIGUSR1 arrives).
void PlatformLifecycle_WatchSignals(void (*on_quit)(), void (*on_raise)());

// What PlatformLifecycle_ClaimInstance found.
enum PlatformInstance
{
    kInstanceFirst = 0, // this process is the running copy; it now holds the lock
    kInstanceAnother = 1, // another copy of this user holds the lock and was asked to come to the front
    kInstanceUnchecked = 2 // no safe place for the lock: the game runs without the single-copy check
};
// The private folder for the instance lock: $XDG_RUNTIME_DIR when it is a folder of this user that
// no one else can enter, otherwise /tmp/orbvault-<uid>, created with mode 0700 (never through a
// symbolic link); empty, with the reason in problem, when neither is safe.
std::string PlatformLifecycle_LockFolder(std::string& problem);
// Takes the single-copy lock named name in folder (a file locked with flock, released by the kernel
// when the process ends, so a stale lock is simply taken over) and opens the socket a later copy uses
// to ask this one to come to the front. When another copy of this user holds the lock, asks it
// through that socket. Never trusts a process id and never sends a signal.
PlatformInstance PlatformLifecycle_ClaimInstance(
    const std::string& folder, const std::string& name, std::string& problem);
// Waits up to timeout_ms for a raise request from a later copy; true when one came in.
bool PlatformLifecycle_TakeRaiseRequest(int timeout_ms);
// Drops the lock and removes the socket, if this process holds them.
void PlatformLifecycle_ReleaseInstance();
// Calls on_lost when the connection to the X display breaks, then ends the process with exit code 0.
// on_lost runs outside the toolkit and must not touch any window.
void PlatformLifecycle_OnDisplayLost(void (*on_lost)());
// Checks that an OpenGL context for a double-buffered RGBA window can be made on the X display;
// otherwise returns false and says what is missing in problem.
bool PlatformLifecycle_CheckOpenGL(std::string& problem);
// Names the program id for the desktop before the toolkit starts: every window's WM_CLASS becomes
// id, id, so that docks tie the windows to the desktop entry of that name.
void PlatformLifecycle_NameProgram(const char* id);
// Gives every window that has no icon of its own the pictures in png_files (one per size), for the
// window manager's _NET_WM_ICON; files that do not load are left out.
void PlatformLifecycle_SetDefaultIcons(const std::vector<std::string>& png_files);
// Marks a shown toolkit window (its GtkWidget) with the application id, as GTK marks the windows of
// an application it runs itself (_GTK_APPLICATION_ID); does nothing for a window not yet realised.
void PlatformLifecycle_MarkWindow(void* gtk_widget, const char* id);
// Answers a native toolkit message box (its GtkDialog) as its cancel button would, ending its loop.
void PlatformLifecycle_DismissMessageBox(void* gtk_dialog);
