// The input the engine delivers: the handler type and the event codes, shared with the units that feed
// input to the engine's handlers (the gamepad) without needing the engine itself.
#pragma once

// An input handler: called on the main thread with its user data, an event code
// and a payload that is valid only during the call.
typedef void (*KestrelEventHandler)(void* userData, unsigned int eventCode, void* payload);

// Event codes delivered to input handlers; mask with 0xF00 for the group.
enum : unsigned int
{
    kEventQuit = 0,
    kEventMouseDown = 0x100,
    kEventMouseUp = 0x101,
    kEventMouseMove = 0x102,
    kEventMouseDelta = 0x103,
    kEventChar = 0x200,
    kEventKeyDown = 0x201,
    kEventKeyUp = 0x202,
    // The player came back to the game after leaving it, with no menu up; no payload.
    kEventActivate = 0x300,
};
