// A running game for the play tests: the toolkit, settings in a scratch home, sound, the engine on
// the display, a frame clock that ticks a fixed 16 ms per reading, and a script of input steps that
// runs at every clock reading (at the start and at the end of every frame, and where the pads are
// read), except the readings made while one of its own steps runs.
#pragma once

#include <functional>
#include <string>

struct KestrelEngineData;

namespace PlayHarness
{
// One step of a script: returns true when it is done and the next step may run.
typedef std::function<bool()> Step;

// Replaces the script; its steps run one after another, each as often as it needs.
void SetScript(std::initializer_list<Step> steps);
// Adds a step at the end of the script.
void AppendStep(Step step);
// Drops the rest of the script.
void ClearScript();
// True when every step of the script has run.
bool ScriptDone();

// Sends an event to the current handler, as the engine's window does.
void Send(unsigned code, int key);
// Sends a mouse event at a canvas point given with y upward.
void SendMouse(unsigned code, int x, int y);
// Types a key: press, character, release.
void Type(int key);

// Ends the next menu dialog that comes up with the given result, from the toolkit's event loop.
void EndNextMenu(int result);

// The user data of the current handler, as the screen's state record.
template <typename T> T* Current();
void* CurrentData();

// Reads the whole back buffer as RGB bytes, bottom row first.
std::string ReadFrame(int& width, int& height);

// Clears the engine's quit flag, which a test may have set.
void ResetQuit();
}

template <typename T> T* PlayHarness::Current()
{
    return static_cast<T*>(CurrentData());
}
