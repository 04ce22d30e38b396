/*
 * Turns SDL's queued controller events into PlatformGamepadEvent records, sharing one open flag
 * and one list of open pads between its functions. Opening only starts SDL; pads enter the list
 * during a poll, when their added events are read, so polling must continue for pads to appear or
 * go.
 */
#include "Gamepad.h"

#include <SDL.h>

#include <algorithm>

namespace
{
// Guards open, close and poll, so a repeated open or close does nothing and the subsystem is
// started and stopped in pairs.
bool sOpen = false;
std::vector<SDL_GameController*> sPads;

// Gives -1 for a button the game has no use for, such as X or a shoulder button; the poll then
// drops the event.
int ButtonOf(Uint8 button)
{
    switch (button)
    {
    case SDL_CONTROLLER_BUTTON_A:
        return kGamepadA;
    case SDL_CONTROLLER_BUTTON_B:
        return kGamepadB;
    case SDL_CONTROLLER_BUTTON_START:
        return kGamepadStart;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return kGamepadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return kGamepadRight;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return kGamepadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return kGamepadDown;
    case SDL_CONTROLLER_BUTTON_Y:
        return kGamepadY;
    default:
        return -1;
    }
}

void OpenPad(int deviceIndex, std::vector<PlatformGamepadEvent>& events)
{
    if (!SDL_IsGameController(deviceIndex))
        return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A pad already in the list is skipped: opening it again would raise SDL's reference count and
    // list it twice, while ClosePad closes and erases one entry.
    for (SDL_GameController* pad : sPads)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id)
            return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad)
        return;
    sPads.push_back(pad);
    events.push_back({ PlatformGamepadEvent::kAdded, id, -1, 0 });
}

void ClosePad(SDL_JoystickID id, std::vector<PlatformGamepadEvent>& events)
{
    for (auto it = sPads.begin(); it != sPads.end(); ++it)
    {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) != id)
            continue;
        SDL_GameControllerClose(*it);
        sPads.erase(it);
        events.push_back({ PlatformGamepadEvent::kRemoved, id, -1, 0 });
        // The erase has invalidated the iterator, so the loop must end here.
        return;
    }
}
} // namespace

bool PlatformGamepad_Open()
{
    if (sOpen)
        return true;
    // The game's windows are the toolkit's, not SDL's, so SDL would never think it has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The game ends on signals its own way; SDL's event subsystem would turn them into events nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return false;
    sOpen = true;
    return true;
}

void PlatformGamepad_Close()
{
    if (!sOpen)
        return;
    // Pads are closed while the subsystem still runs, and no kRemoved events are reported for
    // them.
    for (SDL_GameController* pad : sPads)
        SDL_GameControllerClose(pad);
    sPads.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    sOpen = false;
}

void PlatformGamepad_Poll(std::vector<PlatformGamepadEvent>& events)
{
    if (!sOpen)
        return;
    SDL_PumpEvents();
    SDL_Event event;
    while (
        SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERDEVICEREMAPPED) > 0)
    {
        switch (event.type)
        {
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device SDL's which is a device index, valid only for opening; in the
            // other events it is the instance id, which is what callers see as the pad.
            OpenPad(event.cdevice.which, events);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            ClosePad(event.cdevice.which, events);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        {
            const int button = ButtonOf(event.cbutton.button);
            if (button >= 0)
                events.push_back({ event.type == SDL_CONTROLLERBUTTONDOWN ? PlatformGamepadEvent::kButtonDown
                                                                          : PlatformGamepadEvent::kButtonUp,
                    event.cbutton.which, button, 0 });
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                events.push_back({ PlatformGamepadEvent::kStickX, event.caxis.which, -1,
                    std::max(-1.0, std::min(1.0, event.caxis.value / 32767.0)) });
            break;
        default:
            break;
        }
    }
    // The raw joystick events of the same pads are not used; they must not pile up in SDL's queue.
    SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_FINGERDOWN - 1);
}

unsigned PlatformGamepad_Count()
{
    return unsigned(sPads.size());
}
