// Gamepads as the game's own input: the pad's events become the key, mouse-button and mouse-motion
// events the keyboard and mouse give, for the screen in front or the menu shown over it.
#pragma once

#include "Gamepad.h"
#include "KestrelEvents.h"
#include "ui/Geometry.h"

#include <cstdint>
#include <map>
#include <vector>

class wxDialog;

// The key the pad's Y gives in play: the loss plate's key for playing the same board again.
const int kGamepadRetryKey = 'R';

// Where the pad's input goes, which decides what each control means.
enum class GamepadContext
{
    kPlay, // a level or the tutorial (relative mouse motion in force): turn, drop, pause
    kScreen, // a selection or won screen: the arrows, Return and Escape
    kMenu, // a menu dialog: moving between its controls, changing them, confirming and leaving
};

// One input the game receives from a pad.
struct GamepadInput
{
    enum Target
    {
        kHandler, // the engine's current input handler
        kMenuFocus, // the menu control with the keyboard focus (the menu itself when none has it)
        kMenuItself, // the menu itself, as Return on no control
    };
    Target target;
    unsigned int
        code; // kEventKeyDown, kEventChar, kEventKeyUp, kEventMouseDown, kEventMouseUp or kEventMouseDelta
    int key; // key code of the key events
    bool shift; // the key comes with Shift (Shift+Tab in a menu)
    CVector motion; // the mouse motion of kEventMouseDelta
};

// Turns pad events into the game's input. A release goes where its press went, with what the press sent;
// a release that comes while a menu is up, for a press that went to the screen beneath, waits until the
// screen is in front again.
class CGamepadMapper
{
public:
    // Keys with which the pad's d-pad turns the dropper in play.
    struct TurnKeys
    {
        int left;
        int right;
    };

    // Maps one pad event; now is the engine's clock in ms. While the game is not in front, presses are
    // ignored (releases still end what was pressed).
    void Handle(const PlatformGamepadEvent& event, GamepadContext context, const TurnKeys& keys, uint32_t now,
        bool inFront, std::vector<GamepadInput>& out);
    // Called every frame: the stick's turning over the time since the last call, repeated d-pad steps on a
    // screen, and releases that were waiting for the screen.
    void Tick(GamepadContext context, uint32_t now, std::vector<GamepadInput>& out);
    // Ends every press (the pads were lost, or the game left the front) and stops the stick. Only releases
    // that end a held state are delivered: one that acts (a pause, a click) was not the player's doing.
    void Release(GamepadContext context, std::vector<GamepadInput>& out);

    // The stick's turning speed at full tilt, in mouse pixels a second (the turn keys equal 1000).
    static constexpr double kStickSpeed = 1500;
    // The part of the stick's travel near its centre that does nothing.
    static constexpr double kStickDeadZone = 0.2;
    // A d-pad step held on a screen repeats after this long, then at this interval (ms).
    static constexpr uint32_t kRepeatDelay = 400;
    static constexpr uint32_t kRepeatInterval = 150;

private:
    struct Press
    {
        GamepadInput::Target target;
        bool mouse; // a mouse button press; otherwise a key
        int key;
        bool repeats; // the key's character repeats while held
        bool release_acts; // the release does something of its own (Escape pauses, a click continues)
        uint32_t next_repeat;
    };
    void Up(const Press& press, GamepadContext context, std::vector<GamepadInput>& out);

    std::map<int64_t, Press> mPressed; // by pad and button
    std::map<int32_t, double> mStick; // each pad's stick, dead zone applied
    std::vector<GamepadInput> mWaiting; // releases for the screen, held while a menu is up
    uint32_t mLastTick = 0;
    bool mTicked = false;
};

// What the pads' input needs of the engine that drives them. The engine registers it while it runs, so
// that the gamepad needs nothing of the engine's own; with none registered the pads' input goes nowhere.
struct KestrelGamepadHost
{
    // Where the pads' input goes now.
    GamepadContext (*context)();
    // True while the game is in front; presses count only then.
    bool (*in_front)();
    // The engine's clock in milliseconds.
    uint32_t (*now)();
    // Hands an input for the screen (target kHandler) to the current input handler, unless a menu is up.
    void (*to_handler)(const GamepadInput& input);
    // The window of the menu shown over the game; null when none is up.
    wxDialog* (*menu_window)();
};

// Registers the engine's side when the engine starts, or (with an empty host) clears it when it ends.
void KestrelGamepad_SetHost(const KestrelGamepadHost& host);
// Opens the pads (when the engine starts) at their first reading; the game plays on without any.
void KestrelGamepad_Start();
// Closes the pads (when the engine ends).
void KestrelGamepad_Stop();
// Reads the pads and delivers their input; called by the frame loop, and by a timer while a menu is up.
void KestrelGamepad_Poll();
// Ends every press, as when the game leaves the front.
void KestrelGamepad_Release();
// A menu came up over the game (true) or went (false): the pads are read while it is shown.
void KestrelGamepad_MenuShown(bool shown);
// Maps and delivers events as if the pads had sent them; the same path KestrelGamepad_Poll takes.
void KestrelGamepad_Deliver(const std::vector<PlatformGamepadEvent>& events);
