// Gamepads: the mapping of pad events to the game's input in each context, and SDL's controllers read
// through the platform layer, with a virtual pad plugged in and out.
#include "Gamepad.h"
#include "KestrelConfiguration.h"
#include "KestrelEngine.h"
#include "KestrelGamepad.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <wx/defs.h>

#include <string>
#include <vector>

namespace
{
PlatformGamepadEvent Down(int button, int32_t pad = 1)
{
    return { PlatformGamepadEvent::kButtonDown, pad, button, 0 };
}
PlatformGamepadEvent Up(int button, int32_t pad = 1)
{
    return { PlatformGamepadEvent::kButtonUp, pad, button, 0 };
}
PlatformGamepadEvent Stick(double value, int32_t pad = 1)
{
    return { PlatformGamepadEvent::kStickX, pad, -1, value };
}

// "t:code:key" for each input, t = h (handler), f (menu focus), m (the menu itself); a Shift is "+".
std::string Describe(const std::vector<GamepadInput>& inputs)
{
    std::string out;
    for (const GamepadInput& in : inputs)
    {
        const char target = in.target == GamepadInput::kHandler ? 'h'
            : in.target == GamepadInput::kMenuFocus             ? 'f'
                                                                : 'm';
        const char* code = in.code == kEventKeyDown ? "down"
            : in.code == kEventChar                 ? "char"
            : in.code == kEventKeyUp                ? "up"
            : in.code == kEventMouseDown            ? "press"
            : in.code == kEventMouseUp              ? "release"
                                                    : "motion";
        out += std::string(1, target) + ":" + code;
        if ((in.code & 0xF00) == 0x200)
            out += ":" + std::to_string(in.key) + (in.shift ? "+" : "");
        out += " ";
    }
    return out;
}

const CGamepadMapper::TurnKeys kKeys { 'A', 'D' }; // turn keys changed in the settings

TEST(GamepadMapping, EachControlInEachContext)
{
    struct Case
    {
        GamepadContext context;
        int button;
        const char* press;
        const char* release;
    };
    const Case cases[] = {
        // In play: A is the mouse button, Start is Escape (pausing on its release), the d-pad the turn keys.
        { GamepadContext::kPlay, kGamepadA, "h:press ", "h:release " },
        { GamepadContext::kPlay, kGamepadStart, "h:down:27 h:char:27 ", "h:up:27 " },
        { GamepadContext::kPlay, kGamepadLeft, "h:down:65 h:char:65 ", "h:up:65 " },
        { GamepadContext::kPlay, kGamepadRight, "h:down:68 h:char:68 ", "h:up:68 " },
        { GamepadContext::kPlay, kGamepadB, "", "" },
        { GamepadContext::kPlay, kGamepadY, "h:down:82 h:char:82 ", "h:up:82 " },
        { GamepadContext::kScreen, kGamepadY, "", "" },
        { GamepadContext::kMenu, kGamepadY, "", "" },
        { GamepadContext::kPlay, kGamepadUp, "", "" },
        // On a screen: Return, Escape and the arrows.
        { GamepadContext::kScreen, kGamepadA, "h:down:13 h:char:13 ", "h:up:13 " },
        { GamepadContext::kScreen, kGamepadB, "h:down:27 h:char:27 ", "h:up:27 " },
        { GamepadContext::kScreen, kGamepadStart, "h:down:13 h:char:13 ", "h:up:13 " },
        { GamepadContext::kScreen, kGamepadLeft, "h:down:314 h:char:314 ", "h:up:314 " },
        { GamepadContext::kScreen, kGamepadRight, "h:down:316 h:char:316 ", "h:up:316 " },
        // In a menu: Tab between controls, the arrows on a control, Start on the menu itself.
        { GamepadContext::kMenu, kGamepadA, "f:down:13 f:char:13 ", "f:up:13 " },
        { GamepadContext::kMenu, kGamepadB, "f:down:27 f:char:27 ", "f:up:27 " },
        { GamepadContext::kMenu, kGamepadStart, "m:down:13 m:char:13 ", "m:up:13 " },
        { GamepadContext::kMenu, kGamepadLeft, "f:down:314 f:char:314 ", "f:up:314 " },
        { GamepadContext::kMenu, kGamepadDown, "f:down:9 f:char:9 ", "f:up:9 " },
        { GamepadContext::kMenu, kGamepadUp, "f:down:9+ f:char:9+ ", "f:up:9+ " },
    };
    for (const Case& c : cases)
    {
        CGamepadMapper mapper;
        std::vector<GamepadInput> out;
        mapper.Handle(Down(c.button), c.context, kKeys, 0, true, out);
        EXPECT_EQ(Describe(out), c.press) << int(c.context) << " button " << c.button;
        out.clear();
        mapper.Handle(Up(c.button), c.context, kKeys, 10, true, out);
        EXPECT_EQ(Describe(out), c.release) << int(c.context) << " button " << c.button;
    }
}

TEST(GamepadMapping, AReleaseGoesWhereItsPressWent)
{
    std::vector<GamepadInput> out;
    {
        // Held in play, released while the pause menu is up: the turn key is let go once play is back.
        CGamepadMapper mapper;
        mapper.Handle(Down(kGamepadLeft), GamepadContext::kPlay, kKeys, 0, true, out);
        out.clear();
        mapper.Handle(Up(kGamepadLeft), GamepadContext::kMenu, kKeys, 10, true, out);
        mapper.Tick(GamepadContext::kMenu, 20, out);
        EXPECT_EQ(Describe(out), "");
        mapper.Tick(GamepadContext::kPlay, 30, out);
        EXPECT_EQ(Describe(out), "h:up:65 ");
        // The press sent the key it sent, even if the settings change meanwhile.
    }
    {
        // A press that ended a menu: its release does not reach the screen that follows.
        CGamepadMapper mapper;
        out.clear();
        mapper.Handle(Down(kGamepadA), GamepadContext::kMenu, kKeys, 0, true, out);
        out.clear();
        mapper.Handle(Up(kGamepadA), GamepadContext::kScreen, kKeys, 10, true, out);
        mapper.Tick(GamepadContext::kScreen, 20, out);
        EXPECT_EQ(Describe(out), "");
    }
    {
        // Pressed on a screen, released in play: the screen's key is released, not the play meaning.
        CGamepadMapper mapper;
        out.clear();
        mapper.Handle(Down(kGamepadA), GamepadContext::kScreen, kKeys, 0, true, out);
        out.clear();
        mapper.Handle(Up(kGamepadA), GamepadContext::kPlay, kKeys, 10, true, out);
        EXPECT_EQ(Describe(out), "h:up:13 ");
    }
    {
        // A second press of a held button, and presses while the game is not in front, do nothing.
        CGamepadMapper mapper;
        out.clear();
        mapper.Handle(Down(kGamepadA), GamepadContext::kScreen, kKeys, 0, true, out);
        mapper.Handle(Down(kGamepadA), GamepadContext::kScreen, kKeys, 5, true, out);
        mapper.Handle(Down(kGamepadB), GamepadContext::kScreen, kKeys, 5, false, out);
        mapper.Handle(Up(kGamepadB), GamepadContext::kScreen, kKeys, 6, true, out);
        mapper.Handle(Down(99), GamepadContext::kScreen, kKeys, 7, true, out);
        EXPECT_EQ(Describe(out), "h:down:13 h:char:13 ");
    }
}

TEST(GamepadMapping, UnpluggingOrLeavingEndsHeldTurnsButActsOnNothing)
{
    std::vector<GamepadInput> out;
    CGamepadMapper mapper;
    mapper.Handle(Down(kGamepadLeft, 1), GamepadContext::kPlay, kKeys, 0, true, out);
    mapper.Handle(Down(kGamepadStart, 1), GamepadContext::kPlay, kKeys, 0, true, out);
    mapper.Handle(Down(kGamepadRight, 2), GamepadContext::kPlay, kKeys, 0, true, out);
    mapper.Handle(Stick(1, 1), GamepadContext::kPlay, kKeys, 0, true, out);
    out.clear();
    // Pad 1 goes: its turn key is let go, its Start is not released (that would pause), its stick stops.
    mapper.Handle({ PlatformGamepadEvent::kRemoved, 1, -1, 0 }, GamepadContext::kPlay, kKeys, 10, true, out);
    EXPECT_EQ(Describe(out), "h:up:65 ");
    out.clear();
    mapper.Tick(GamepadContext::kPlay, 20, out);
    mapper.Tick(GamepadContext::kPlay, 40, out);
    EXPECT_EQ(Describe(out), "");
    // Leaving the game: the same for what is still held.
    mapper.Release(GamepadContext::kPlay, out);
    EXPECT_EQ(Describe(out), "h:up:68 ");
    out.clear();
    mapper.Handle(Up(kGamepadRight, 2), GamepadContext::kPlay, kKeys, 50, true, out);
    EXPECT_EQ(Describe(out), "");
}

TEST(GamepadMapping, TheStickTurnsByItsTiltOverTime)
{
    struct Case
    {
        double tilt;
        double pixels; // over 100 ms
    };
    const Case cases[]
        = { { 0.1, 0 }, { -0.2, 0 }, { 0.6, 75 }, { 1, 150 }, { -1, -150 }, { 0.9999, 149.98125 } };
    for (const Case& c : cases)
    {
        CGamepadMapper mapper;
        std::vector<GamepadInput> out;
        mapper.Tick(GamepadContext::kPlay, 1000, out);
        mapper.Handle(Stick(c.tilt), GamepadContext::kPlay, kKeys, 1000, true, out);
        mapper.Tick(GamepadContext::kPlay, 1100, out);
        double moved = 0;
        for (const GamepadInput& in : out)
        {
            ASSERT_EQ(in.code, unsigned(kEventMouseDelta));
            EXPECT_EQ(in.motion.y, 0);
            moved += in.motion.x;
        }
        EXPECT_NEAR(moved, c.pixels, 1e-9) << c.tilt;
    }
    // Two pads add up, to full tilt at most; after a stall the stick does not make up for lost time; off
    // play it moves nothing.
    CGamepadMapper mapper;
    std::vector<GamepadInput> out;
    mapper.Tick(GamepadContext::kPlay, 0, out);
    mapper.Handle(Stick(1, 1), GamepadContext::kPlay, kKeys, 0, true, out);
    mapper.Handle(Stick(1, 2), GamepadContext::kPlay, kKeys, 0, true, out);
    mapper.Tick(GamepadContext::kPlay, 5000, out);
    mapper.Tick(GamepadContext::kScreen, 5050, out);
    mapper.Tick(GamepadContext::kMenu, 5100, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_DOUBLE_EQ(out[0].motion.x, 150);
}

TEST(GamepadMapping, AHeldStepRepeatsOnScreensAndInMenusOnly)
{
    std::vector<GamepadInput> out;
    CGamepadMapper mapper;
    mapper.Handle(Down(kGamepadRight), GamepadContext::kScreen, kKeys, 1000, true, out);
    out.clear();
    for (uint32_t t = 1000; t <= 1720; t += 10)
        mapper.Tick(GamepadContext::kScreen, t, out);
    // After 400 ms, then every 150 ms: at 1400, 1550 and 1700.
    EXPECT_EQ(Describe(out), "h:char:316 h:char:316 h:char:316 ");
    out.clear();
    mapper.Handle(Up(kGamepadRight), GamepadContext::kScreen, kKeys, 1725, true, out);
    mapper.Tick(GamepadContext::kScreen, 2500, out);
    EXPECT_EQ(Describe(out), "h:up:316 ");

    // The turn keys in play are held, not repeated, as a held key is.
    CGamepadMapper play;
    out.clear();
    play.Handle(Down(kGamepadLeft), GamepadContext::kPlay, kKeys, 0, true, out);
    out.clear();
    for (uint32_t t = 0; t <= 1000; t += 10)
        play.Tick(GamepadContext::kPlay, t, out);
    EXPECT_EQ(Describe(out), "");
}

// The engine's side as a test sets it: where input goes, whether the game is in front, and what reached
// the handler.
struct TestHost
{
    static GamepadContext sContext;
    static bool sInFront;
    static std::vector<GamepadInput> sReceived;
    static int sMenuAsked;

    static GamepadContext Context() { return sContext; }
    static bool InFront() { return sInFront; }
    static uint32_t Now() { return 0; }
    static void ToHandler(const GamepadInput& input) { sReceived.push_back(input); }
    static wxDialog* MenuWindow()
    {
        ++sMenuAsked;
        return nullptr;
    }
    // What reached the handler since the last call.
    static std::string Take()
    {
        const std::string described = Describe(sReceived);
        sReceived.clear();
        return described;
    }
};
GamepadContext TestHost::sContext = GamepadContext::kScreen;
bool TestHost::sInFront = true;
std::vector<GamepadInput> TestHost::sReceived;
int TestHost::sMenuAsked = 0;

TEST(GamepadHost, PadInputReachesTheEngineThatRegisteredOnlyWhileItRuns)
{
    const KestrelGamepadHost host
        = { TestHost::Context, TestHost::InFront, TestHost::Now, TestHost::ToHandler, TestHost::MenuWindow };
    // No engine has registered: nothing goes anywhere, and nothing is remembered as pressed.
    KestrelGamepad_Deliver({ Down(kGamepadA) });
    KestrelGamepad_SetHost(host);
    KestrelGamepad_Deliver({ Up(kGamepadA) });
    EXPECT_EQ(TestHost::Take(), "");

    // The mapping follows the engine's context, and presses count only while the game is in front.
    KestrelGamepad_Deliver({ Down(kGamepadA), Up(kGamepadA) });
    EXPECT_EQ(TestHost::Take(), "h:down:13 h:char:13 h:up:13 ");
    TestHost::sInFront = false;
    KestrelGamepad_Deliver({ Down(kGamepadB), Up(kGamepadB) });
    EXPECT_EQ(TestHost::Take(), "");
    TestHost::sInFront = true;

    // A menu's input goes to the menu's window, never to the handler beneath.
    TestHost::sContext = GamepadContext::kMenu;
    KestrelGamepad_Deliver({ Down(kGamepadA), Up(kGamepadA) });
    EXPECT_EQ(TestHost::Take(), "");
    EXPECT_EQ(TestHost::sMenuAsked, 3);

    // In play the d-pad sends the turn keys of the settings; leaving the game lets them go.
    TestHost::sContext = GamepadContext::kPlay;
    KestrelGamepad_Deliver({ Down(kGamepadLeft) });
    const std::string left = std::to_string(config_get_control_left());
    EXPECT_EQ(TestHost::Take(), "h:down:" + left + " h:char:" + left + " ");
    KestrelGamepad_Release();
    EXPECT_EQ(TestHost::Take(), "h:up:" + left + " ");

    KestrelGamepad_SetHost(KestrelGamepadHost {});
    KestrelGamepad_Stop();
}

// SDL's own controllers, with a virtual pad in place of a device.
class GamepadDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!PlatformGamepad_Open())
            GTEST_SKIP() << "no game-controller subsystem here: " << SDL_GetError();
        std::vector<PlatformGamepadEvent> events;
        PlatformGamepad_Poll(events);
    }
    void TearDown() override { PlatformGamepad_Close(); }

    // Polls a few times, as frames would, collecting what the pads did.
    std::vector<PlatformGamepadEvent> Poll()
    {
        std::vector<PlatformGamepadEvent> events;
        for (int i = 0; i < 5; ++i)
        {
            PlatformGamepad_Poll(events);
            SDL_Delay(2);
        }
        return events;
    }
};

TEST_F(GamepadDevice, APadPluggedInIsReadAndUnplugged)
{
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test Pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    if (device < 0)
        GTEST_SKIP() << "no virtual joysticks in this SDL: " << SDL_GetError();

    std::vector<PlatformGamepadEvent> events = Poll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, PlatformGamepadEvent::kAdded);
    EXPECT_EQ(PlatformGamepad_Count(), 1u);
    const int32_t pad = events[0].pad;

    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(pad);
    ASSERT_NE(joystick, nullptr);
    struct Control
    {
        int sdl;
        int button;
    };
    const Control controls[] = { { SDL_CONTROLLER_BUTTON_A, kGamepadA },
        { SDL_CONTROLLER_BUTTON_B, kGamepadB }, { SDL_CONTROLLER_BUTTON_START, kGamepadStart },
        { SDL_CONTROLLER_BUTTON_DPAD_LEFT, kGamepadLeft },
        { SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kGamepadRight }, { SDL_CONTROLLER_BUTTON_DPAD_UP, kGamepadUp },
        { SDL_CONTROLLER_BUTTON_DPAD_DOWN, kGamepadDown }, { SDL_CONTROLLER_BUTTON_Y, kGamepadY } };
    for (const Control& c : controls)
    {
        SDL_JoystickSetVirtualButton(joystick, c.sdl, 1);
        events = Poll();
        ASSERT_EQ(events.size(), 1u) << c.sdl;
        EXPECT_EQ(events[0].type, PlatformGamepadEvent::kButtonDown);
        EXPECT_EQ(events[0].button, c.button);
        EXPECT_EQ(events[0].pad, pad);
        SDL_JoystickSetVirtualButton(joystick, c.sdl, 0);
        events = Poll();
        ASSERT_EQ(events.size(), 1u) << c.sdl;
        EXPECT_EQ(events[0].type, PlatformGamepadEvent::kButtonUp);
        EXPECT_EQ(events[0].button, c.button);
    }
    // Buttons the game does not use say nothing; the left stick sideways does, the other axes do not.
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_X, 1);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 20000);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    events = Poll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, PlatformGamepadEvent::kStickX);
    EXPECT_EQ(events[0].value, -1.0);

    // Unplugged, the pad lets go of what it held (SDL centres its stick), then it is gone.
    SDL_JoystickDetachVirtual(device);
    events = Poll();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().type, PlatformGamepadEvent::kRemoved);
    EXPECT_EQ(events.back().pad, pad);
    for (size_t i = 0; i + 1 < events.size(); ++i)
        EXPECT_TRUE((events[i].type == PlatformGamepadEvent::kStickX && events[i].value == 0)
            || events[i].type == PlatformGamepadEvent::kButtonUp)
            << events[i].type;
    EXPECT_EQ(PlatformGamepad_Count(), 0u);
}
} // namespace
