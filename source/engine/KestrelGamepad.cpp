#include <wx/wx.h>

#include "KestrelGamepad.h"

#include "KestrelConfiguration.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <cmath>

namespace
{
// The pad sits above the low eight bits, so pad 2 with button 3 gives 515, and shifting right by 8
// gives 2 back, which is how Handle finds a removed pad's presses.
int64_t PressId(int32_t pad, int button)
{
    return (int64_t(pad) << 8) | int64_t(button & 0xFF);
}

GamepadInput Key(GamepadInput::Target target, unsigned int code, int key, bool shift = false)
{
    return { target, code, key, shift, CVector(0, 0) };
}

GamepadInput Mouse(unsigned int code)
{
    return { GamepadInput::kHandler, code, 0, false, CVector(0, 0) };
}

// Rescales what lies beyond the dead zone so that turning starts from zero at its edge instead of
// jumping: 0.2 gives 0, 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and -0.6 gives -0.5.
double AfterDeadZone(double value)
{
    const double a = std::fabs(value);
    if (a <= CGamepadMapper::kStickDeadZone)
        return 0;
    const double v
        = std::min(1.0, (a - CGamepadMapper::kStickDeadZone) / (1 - CGamepadMapper::kStickDeadZone));
    return value < 0 ? -v : v;
}
} // namespace

void CGamepadMapper::Handle(const PlatformGamepadEvent& event, GamepadContext context, const TurnKeys& keys,
    uint32_t now, bool inFront, std::vector<GamepadInput>& out)
{
    switch (event.type)
    {
    case PlatformGamepadEvent::kAdded:
        break;
    case PlatformGamepadEvent::kRemoved:
    {
        for (auto it = mPressed.begin(); it != mPressed.end();)
        {
            if ((it->first >> 8) != event.pad)
            {
                ++it;
                continue;
            }
            // The entry is erased below, so a held turn key must be let go here. A press whose
            // release acts goes silently, or pulling out the pad would pause or click.
            if (!it->second.release_acts)
                Up(it->second, context, out);
            it = mPressed.erase(it);
        }
        mStick.erase(event.pad);
        break;
    }
    case PlatformGamepadEvent::kStickX:
        mStick[event.pad] = AfterDeadZone(event.value);
        break;
    case PlatformGamepadEvent::kButtonDown:
    {
        const int64_t id = PressId(event.pad, event.button);
        // A down for a button already held is dropped, so one press yields one down. The range
        // check also guards the index into kScreenKeys below.
        if (!inFront || event.button < 0 || event.button >= kGamepadButtonCount || mPressed.count(id))
            break;
        Press press { GamepadInput::kHandler, false, 0, false, true, now + kRepeatDelay };
        bool shift = false;
        switch (context)
        {
        case GamepadContext::kPlay:
            // The pad's A is the mouse button, Start is Escape, the d-pad the turn keys, Y the key that
            // tries a lost level again.
            if (event.button == kGamepadA)
                press.mouse = true;
            else if (event.button == kGamepadStart)
                press.key = WXK_ESCAPE;
            else if (event.button == kGamepadY)
                press.key = kGamepadRetryKey;
            else if (event.button == kGamepadLeft || event.button == kGamepadRight)
            {
                press.key = event.button == kGamepadLeft ? keys.left : keys.right;
                press.release_acts = false;
            }
            else
                return;
            break;
        case GamepadContext::kScreen:
        {
            // Y means nothing on a screen.
            if (event.button == kGamepadY)
                return;
            static const int kScreenKeys[kGamepadButtonCount]
                = { WXK_RETURN, WXK_ESCAPE, WXK_RETURN, WXK_LEFT, WXK_RIGHT, WXK_UP, WXK_DOWN, 0 };
            press.key = kScreenKeys[event.button];
            // Both tests rest on the order of the button codes: those from kGamepadLeft up repeat,
            // and those below it act on release.
            press.repeats = event.button >= kGamepadLeft;
            press.release_acts = event.button < kGamepadLeft;
            break;
        }
        case GamepadContext::kMenu:
            // Up and down move between the menu's controls; left and right change a choice or move along
            // a row of buttons; A is Return on the control, Start is Return on the menu itself (its
            // affirmative button), B is Escape.
            press.target = GamepadInput::kMenuFocus;
            switch (event.button)
            {
            case kGamepadA:
                press.key = WXK_RETURN;
                break;
            case kGamepadB:
                press.key = WXK_ESCAPE;
                break;
            case kGamepadStart:
                press.key = WXK_RETURN;
                press.target = GamepadInput::kMenuItself;
                break;
            case kGamepadLeft:
            case kGamepadRight:
                press.key = event.button == kGamepadLeft ? WXK_LEFT : WXK_RIGHT;
                press.repeats = true;
                break;
            case kGamepadY:
                return;
            default:
                press.key = WXK_TAB;
                shift = event.button == kGamepadUp;
                press.repeats = true;
                break;
            }
            press.release_acts = false;
            break;
        }
        if (shift)
            press.key = -press.key; // remembered as Shift+Tab
        // The key is remembered as sent, so the release names the same one even if the turn keys
        // change meanwhile. Buttons that returned above leave no entry, and their release is
        // ignored.
        mPressed[id] = press;
        if (press.mouse)
            out.push_back(Mouse(kEventMouseDown));
        else
        {
            const int key = press.key < 0 ? -press.key : press.key;
            out.push_back(Key(press.target, kEventKeyDown, key, press.key < 0));
            out.push_back(Key(press.target, kEventChar, key, press.key < 0));
        }
        break;
    }
    case PlatformGamepadEvent::kButtonUp:
    {
        auto it = mPressed.find(PressId(event.pad, event.button));
        if (it == mPressed.end())
            break;
        const Press press = it->second;
        mPressed.erase(it);
        Up(press, context, out);
        break;
    }
    }
}

// A screen's release waits in mWaiting while a menu is up, so a turn key held as the menu opens is
// still let go afterwards. A menu's release is dropped once the menu is gone, so the screen gets
// no key-up for a key-down it never saw.
void CGamepadMapper::Up(const Press& press, GamepadContext context, std::vector<GamepadInput>& out)
{
    const GamepadInput release = press.mouse
        ? Mouse(kEventMouseUp)
        : Key(press.target, kEventKeyUp, press.key < 0 ? -press.key : press.key, press.key < 0);
    if (press.target == GamepadInput::kHandler)
    {
        if (context == GamepadContext::kMenu)
            mWaiting.push_back(release);
        else
            out.push_back(release);
    }
    else if (context == GamepadContext::kMenu)
        out.push_back(release);
}

void CGamepadMapper::Tick(GamepadContext context, uint32_t now, std::vector<GamepadInput>& out)
{
    // The first tick has no earlier time to measure from and counts as zero. Unsigned subtraction
    // keeps the difference right when the clock wraps.
    uint32_t dt = mTicked ? now - mLastTick : 0;
    if (dt > 100)
        dt = 100; // after a stall or a menu, the stick does not make up for the time
    mLastTick = now;
    mTicked = true;

    if (context != GamepadContext::kMenu && !mWaiting.empty())
    {
        out.insert(out.end(), mWaiting.begin(), mWaiting.end());
        mWaiting.clear();
    }
    if (context == GamepadContext::kPlay && dt > 0)
    {
        double tilt = 0;
        // The pads steer together: tilts of 0.8 and 0.5 add to 1.3 and are held to 1, while
        // opposite tilts cancel.
        for (const auto& stick : mStick)
            tilt += stick.second;
        tilt = std::max(-1.0, std::min(1.0, tilt));
        // Full tilt over a 16 ms frame gives 1 * 1500 * 16 / 1000 = 24 pixels; scaling by time
        // keeps the turning speed independent of the frame rate.
        if (tilt != 0)
            out.push_back({ GamepadInput::kHandler, kEventMouseDelta, 0, false,
                CVector(tilt * kStickSpeed * dt / 1000.0, 0) });
    }
    for (auto& entry : mPressed)
    {
        Press& press = entry.second;
        // A press repeats only on the side it was made for: a screen's step held under a menu is
        // silent, and so is a menu's step once no menu is up.
        const bool here = (press.target == GamepadInput::kHandler) == (context != GamepadContext::kMenu);
        if (!press.repeats || !here || int32_t(now - press.next_repeat) < 0)
            continue;
        // Counted from now, not from when it was due, so a late tick gives one repeat and not a
        // burst. A step pressed at 1000 first repeats at 1400 and, if ticked just then, next at
        // 1550.
        press.next_repeat = now + kRepeatInterval;
        out.push_back(Key(press.target, kEventChar, press.key < 0 ? -press.key : press.key, press.key < 0));
    }
}

void CGamepadMapper::Release(GamepadContext context, std::vector<GamepadInput>& out)
{
    for (const auto& entry : mPressed)
        if (!entry.second.release_acts)
            Up(entry.second, context, out);
    mPressed.clear();
    mStick.clear();
}

// The engine's side: the pads read every frame and while a menu is up, their input delivered.

namespace
{
KestrelGamepadHost sHost {};
bool sStarted = false;
CGamepadMapper sMapper;
int sMenusShown = 0;
// Whether the menu control took the last key press itself, so that no character follows (as the
// toolkit does for a real key).
bool sMenuKeyTaken = false;

class CMenuPollTimer : public wxTimer
{
public:
    void Notify() override { KestrelGamepad_Poll(); }
};
CMenuPollTimer* sMenuTimer = nullptr;

// The pads are opened a moment after the engine starts, once the first menu has been drawn, or at the
// first reading of a screen's frame loop, whichever comes first: opening them loads and starts SDL's
// controller subsystem, which the first menu need not wait for, and no player reaches for a pad
// within that moment.
constexpr int kPadsOpenAfterMs = 250;
bool sStartWanted = false;

void OpenWantedPads()
{
    if (!sStartWanted)
        return;
    sStartWanted = false;
    sStarted = PlatformGamepad_Open();
}

class CPadsOpenTimer : public wxTimer
{
public:
    void Notify() override
    {
        if (sHost.context != nullptr)
            OpenWantedPads();
    }
};
CPadsOpenTimer* sPadsOpenTimer = nullptr;

// The engine runs (and has registered its side).
bool EngineRuns()
{
    return sHost.context != nullptr;
}

void SendToMenu(const GamepadInput& input)
{
    // Asked for with each input, since a key-down may already have closed the menu that its
    // character was meant for.
    wxDialog* dialog = sHost.menu_window();
    if (!dialog)
        return;
    wxWindow* target = dialog;
    if (input.target == GamepadInput::kMenuFocus)
    {
        wxWindow* focus = wxWindow::FindFocus();
        if (focus && focus->GetParent() == dialog)
            target = focus;
    }
    int key = input.key;
    // A choice steps through its list with the arrows; its Return would open a pop-up list that only the
    // mouse and the keyboard can work, so A steps it on instead.
    if (key == WXK_RETURN && target != dialog && target->GetName() == "choice")
        key = WXK_RIGHT;
    const wxEventType type = input.code == kEventKeyDown ? wxEVT_KEY_DOWN
        : input.code == kEventChar                       ? wxEVT_CHAR
                                                         : wxEVT_KEY_UP;
    if (type == wxEVT_CHAR && sMenuKeyTaken)
        return;
    wxKeyEvent event(type);
    event.m_keyCode = key;
    event.m_shiftDown = input.shift;
    event.SetEventObject(target);
    event.SetId(target->GetId());
    const bool taken = target->GetEventHandler()->ProcessEvent(event);
    // Set by key-downs alone, so the answer to the down still stands when its character follows.
    if (type == wxEVT_KEY_DOWN)
        sMenuKeyTaken = taken;
}

void Dispatch(const std::vector<GamepadInput>& inputs)
{
    for (const GamepadInput& input : inputs)
    {
        // Tested before each input because the one just delivered may have ended the engine and
        // cleared the host.
        if (!EngineRuns())
            return;
        if (input.target != GamepadInput::kHandler)
            SendToMenu(input);
        else
            sHost.to_handler(input);
    }
}
} // namespace

void KestrelGamepad_SetHost(const KestrelGamepadHost& host)
{
    sHost = host;
}

void KestrelGamepad_Start()
{
    sStartWanted = true;
    if (!sPadsOpenTimer)
        sPadsOpenTimer = new CPadsOpenTimer();
    sPadsOpenTimer->StartOnce(kPadsOpenAfterMs);
}

void KestrelGamepad_Stop()
{
    delete sMenuTimer;
    sMenuTimer = nullptr;
    sMenusShown = 0;
    std::vector<GamepadInput> dropped;
    sMapper.Release(GamepadContext::kMenu, dropped);
    sMapper = CGamepadMapper();
    if (sStarted)
        PlatformGamepad_Close();
    sStarted = false;
    delete sPadsOpenTimer;
    sPadsOpenTimer = nullptr;
    sStartWanted = false;
}

void KestrelGamepad_Poll()
{
    if (!EngineRuns())
        return;
    if (sMenusShown == 0)
        OpenWantedPads();
    if (!sStarted)
        return;
    std::vector<PlatformGamepadEvent> events;
    PlatformGamepad_Poll(events);
    KestrelGamepad_Deliver(events);
}

void KestrelGamepad_Deliver(const std::vector<PlatformGamepadEvent>& events)
{
    if (!EngineRuns())
        return;
    const CGamepadMapper::TurnKeys keys { config_get_control_left(), config_get_control_right() };
    std::vector<GamepadInput> out;
    for (const PlatformGamepadEvent& event : events)
    {
        if (!EngineRuns())
            return;
        out.clear();
        // The context is asked for with each event because delivering the last one may have opened
        // a menu, and the next must go there.
        sMapper.Handle(event, sHost.context(), keys, sHost.now(), sHost.in_front(), out);
        Dispatch(out);
    }
    if (!EngineRuns() || !sHost.in_front())
        return;
    out.clear();
    sMapper.Tick(sHost.context(), sHost.now(), out);
    Dispatch(out);
}

void KestrelGamepad_Release()
{
    if (!EngineRuns())
        return;
    std::vector<GamepadInput> out;
    sMapper.Release(sHost.context(), out);
    Dispatch(out);
}

void KestrelGamepad_MenuShown(bool shown)
{
    sMenusShown += shown ? 1 : -1;
    if (sMenusShown < 0)
        sMenusShown = 0;
    if (!sStarted && !sStartWanted)
        return;
    if (sMenusShown > 0)
    {
        if (!sMenuTimer)
            sMenuTimer = new CMenuPollTimer();
        if (!sMenuTimer->IsRunning())
            sMenuTimer->Start(16);
    }
    else if (sMenuTimer)
        sMenuTimer->Stop();
}
