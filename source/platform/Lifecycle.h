// The process's life on a Unix desktop: termination signals, a raise request from a second copy, the
// loss of the X display, and whether OpenGL can work at all.
#pragma once

#include <string>

// Calls on_quit from the main loop (never inside the signal handler) when SIGTERM, SIGINT or SIGHUP
// arrives, and on_raise when SIGUSR1 arrives.
void PlatformLifecycle_WatchSignals(void (*on_quit)(), void (*on_raise)());
// Asks the copy of the game whose process id is pid to come to the front; false if it cannot be told.
bool PlatformLifecycle_AskToRaise(long pid);
// Calls on_lost when the connection to the X display breaks, then ends the process with exit code 0.
// on_lost runs outside the toolkit and must not touch any window.
void PlatformLifecycle_OnDisplayLost(void (*on_lost)());
// Checks that an OpenGL context for a double-buffered RGBA window can be made on the X display;
// otherwise returns false and says what is missing in problem.
bool PlatformLifecycle_CheckOpenGL(std::string& problem);
