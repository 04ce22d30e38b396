// Gamepads: SDL's game-controller subsystem, with hot-plug and its mapping database, read as a
// stream of neutral events. Nothing of SDL goes beyond this unit.
#pragma once

#include <cstdint>
#include <vector>

// The controls the game uses, by their place on a standard pad.
enum PlatformGamepadButton : int
{
    kGamepadA = 0, // the lower face button
    kGamepadB, // the right face button
    kGamepadStart,
    kGamepadLeft, // the d-pad
    kGamepadRight,
    kGamepadUp,
    kGamepadDown,
    kGamepadY, // the upper face button
    kGamepadButtonCount
};

// One thing that happened on a gamepad.
struct PlatformGamepadEvent
{
    enum Type
    {
        kAdded, // a pad was plugged in (or was there when the subsystem started)
        kRemoved, // a pad was unplugged
        kButtonDown,
        kButtonUp,
        kStickX, // the left stick moved sideways; value from -1 (left) to 1 (right)
    };
    Type type;
    int32_t pad; // the pad's id, unique while it is plugged in
    int button; // a PlatformGamepadButton for kButtonDown and kButtonUp
    double value; // the stick's position for kStickX
};

// Starts the game-controller subsystem; false when it cannot start (the game then has no gamepad).
bool PlatformGamepad_Open();
// Closes every pad and stops the subsystem; nothing if it did not start.
void PlatformGamepad_Close();
// Appends what happened on the pads since the last call, opening pads that arrive and closing pads that
// leave; nothing when the subsystem did not start.
void PlatformGamepad_Poll(std::vector<PlatformGamepadEvent>& events);
// The number of pads open.
unsigned PlatformGamepad_Count();
