// The tutorial: a fixed level in tutorial mode, walked through eight plates.
#include "GameTutorial.h"

#include "Game.h"
#include "GameDisplay.h"
#include "KestrelConfiguration.h"
#include "KestrelEngine.h"
#include "KestrelScreen.h"
#include "KestrelUtilityText.h"
#include "Language.h"
#include "string/format.h"
#include "util/Random.h"
#include "utility.h"

#include <cmath>
#include <cstring>
#include <memory>

// The plates as the player reads them: the dropper is called the Bubble Dropper throughout, the game
// Orb Vault, and the last plate says which key ends the tutorial. The counter's plate is one paragraph
// short of the others so that it keeps to its box. The mouse and a gamepad work every step as the keys
// do (the pad's A is the mouse button, its stick the mouse, its d-pad the turn keys), so the plates say so.
// clang-format off
const char* const kTutorialStrings[9] = {
    TranslateNoop("Welcome to Orb Vault!\n\nA BubbleStorm raced through the galaxy and trapped all the Stars.\n\n"
    "Press Return or click (A on a gamepad) to Continue."),
    TranslateNoop("You can free the Stars from their bubbles using this Bubble Dropper.\n\n"
    "Press Return or click (A on a gamepad) to Continue."),
    TranslateNoop("You rotate the Bubble Dropper around the world with the mouse, the left and right arrow keys or "
    "a gamepad's stick or d-pad.\n\nTry rotating the Bubble Dropper to aim at this bubble."),
    TranslateNoop("You drop bubbles by clicking the mouse, by pressing the space bar or with a gamepad's A button.\n\n"
    "Try dropping a bubble."),
    TranslateNoop("Getting three bubbles of the same color together causes them to burst.\n\n"
    "Try bursting this blue bubble."),
    TranslateNoop("You free a star by popping the bubble trapping it.\n\nTry releasing this star."),
    TranslateNoop("The Bubble Dropper can only generate a limited number of bubbles. "
    "This indicator shows the number of bubbles remaining.\n\nPress Return or click (A on a gamepad) to Continue."),
    TranslateNoop("Free all the stars without running out of bubbles to complete each level.\n\nGood Luck!\n\n"
    "Press Return or click (A on a gamepad) to Continue."),
    nullptr,
};
// clang-format on

namespace
{
// One full turn in radians, for the pulse of the marks in TutorialDrawOverlay.
const double kTwoPiTutorial = 6.283185307179586;

// The square is centred on the origin, so the caller's rotation and scale turn and swell it in
// place around the target.
void DrawSquareEdges()
{
    const double h = 0.02;
    kgl_draw_line(-h, -h, h, -h, 4);
    kgl_draw_line(h, -h, h, h, 4);
    kgl_draw_line(h, h, -h, h, 4);
    kgl_draw_line(-h, h, -h, -h, 4);
}
}

namespace Tutorial
{
void GameEventHandler(void* data, unsigned code, void* payload)
{
    TutorialState& state = *static_cast<TutorialState*>(data);
    switch (code)
    {
    case kEventMouseDelta:
        state.mouse_motion += static_cast<const CVector*>(payload)->x;
        break;
    case kEventMouseDown:
        state.fire_requested = true;
        break;
    case kEventMouseUp:
        state.clicked = true;
        break;
    case kEventChar:
        if (GameIsFireCharacter(*static_cast<const int*>(payload)))
            state.fire_requested = true;
        break;
    case kEventKeyDown:
    {
        int key = *static_cast<const int*>(payload);
        if (key == config_get_control_left())
            state.left_held = true;
        if (key == config_get_control_right())
            state.right_held = true;
        // As in play: a drop key that sends no character of its own drops on its press.
        if (key == config_get_control_fire())
            state.fire_requested = true;
        break;
    }
    case kEventKeyUp:
    {
        int key = *static_cast<const int*>(payload);
        if (key == config_get_control_left())
            state.left_held = false;
        if (key == config_get_control_right())
            state.right_held = false;
        // Releases, not presses, move on: the key that opened the tutorial must not skip a plate.
        if (key == WXK_ESCAPE)
            state.quit = true;
        else if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER)
            state.continue_pressed = true;
        break;
    }
    case kEventQuit:
        state.quit = true;
        break;
    default:
        break;
    }
}
}

std::string TutorialPlateText(int step, int left, int right, int fire)
{
    if (step < 1 || step > 8)
        return std::string();
    const auto name = [](int key) { return std::string(GetKeyCodeName(key).utf8_str()); };
    // The plates that name the turning and dropping keys say the player's own where they differ.
    if (step == 3 && (left != WXK_LEFT || right != WXK_RIGHT))
        return Format(
            Translate(
                "You rotate the Bubble Dropper around the world with the mouse, the %1 and %2 keys or a "
                "gamepad's stick or d-pad.\n\nTry rotating the Bubble Dropper to aim at this bubble."),
            name(left), name(right));
    if (step == 4 && fire != WXK_SPACE)
        return Format(Translate("You drop bubbles by clicking the mouse, by pressing the %1 key or with a "
                                "gamepad's A button.\n\nTry dropping a bubble."),
            name(fire));
    return Translate(kTutorialStrings[step - 1]);
}

// The old picture is released before the step is looked at, so a step outside 1..8 simply leaves
// no new plate. GameRunTutorial relies on this to clean up at the end.
void UpdateTutorialStep(TutorialState& state)
{
    KestrelEngine_FreePicture(state.text_bitmap, state.text_texture);
    if (state.step >= 1 && state.step <= 8)
    {
        const std::string text = TutorialPlateText(
            state.step, config_get_control_left(), config_get_control_right(), config_get_control_fire());
        state.text_bitmap = LoadBitmapResourceWithText(
            "tutorial_plate", text.c_str(), 0.09375, 0.1875, 0.8125, 0.625, kTutorialTextHeight);
        state.text_texture = KestrelEngine_CreateTexture(state.text_bitmap, true);
    }
}

// Worked example: 1024 x 768 has room 0.667 - 0.07 = 0.597, so the plate keeps its full width of
// 0.58 and spans 0.05 to 0.63. At 1280 x 1024 the room is 0.555, and the right edge moves in to
// 0.605, still 0.02 short of the window's edge at 0.625. A window without size skips the division
// by m.
TutorialPlateRect TutorialPlacePlate(int width, int height)
{
    const int m = width < height ? width : height;
    // At 0.58 of the shorter side the plate's text reads at least 18 pixels high on a 768-line screen.
    // The plate stays right of the dropper and above the disc, and narrows rather than leave a screen
    // narrower than 4:3.
    const double left = 0.05;
    const double room = m > 0 ? 0.5 * width / m - left - 0.02 : 0.58;
    const double plateWidth = room < 0.58 ? (room > 0.4 ? room : 0.4) : 0.58;
    const double top = 0.24;
    // The plate is half as high as it is wide, so narrowing it raises its bottom edge while the
    // top stays at 0.24.
    return TutorialPlateRect { left, top - plateWidth / 2, left + plateWidth, top };
}

void TutorialDrawOverlay(TutorialState& state)
{
    CScreenSize size = KestrelEngine_GetSize();
    int m = size.width < size.height ? size.width : size.height;

    if (state.show_squares)
    {
        kgl_ProjectionPushMatrix();
        kgl_ProjectionTranslate(size.width / 2, size.height / 2);
        // Multiplying before dividing matters, since 5 / 3 alone is 1 in integers; a height of 768
        // gives 1280.
        kgl_ProjectionScale(5 * size.height / 3);
        kgl_ProjectionTranslate(0, -state.dropper_distance);
        kgl_ProjectionRotate(360 * state.dropper_angle);
        double t = state.elapsed_time;
        // Swings between 1.0 and 1.2, twice per unit of elapsed time: 1.2 at t = 0, 1.0 at t =
        // 0.25.
        double scale = std::cos(2 * kTwoPiTutorial * t) * 0.1 + 1.1;
        kgl_color(0, 1, 1);
        for (int i = 0; i < 4; ++i)
        {
            kgl_PushMatrix();
            kgl_Translate(state.target.x, state.target.y);
            // Squares 0 and 1 start at 45 degrees, 2 and 3 upright, and each pair turns in
            // opposite directions. At t = 0.5 they stand at 90, 0, 45 and -45, which again looks
            // like one upright square and one diamond.
            kgl_Rotate((i < 2 ? 45 : 0) + 90 * t * (i % 2 == 0 ? 1 : -1));
            kgl_Scale(scale);
            DrawSquareEdges();
            kgl_PopMatrix();
        }
        kgl_ProjectionPopMatrix();
    }

    kgl_ProjectionPushMatrix();
    kgl_ProjectionTranslate(size.width / 2, size.height / 2);
    kgl_ProjectionScale(m);
    const TutorialPlateRect plate = TutorialPlacePlate(size.width, size.height);
    if (state.show_line)
    {
        kgl_color(0, 1, 1);
        // Here the target is read in the plate's units from the window's centre, not in the turned
        // frame the squares use. The line starts at the plate's middle and is drawn first, so the
        // plate is painted over its inner end.
        kgl_draw_line((plate.left + plate.right) / 2, (plate.bottom + plate.top) / 2, state.target.x,
            state.target.y, 4);
    }
    kgl_color();
    kgl_draw_textured_quad(state.text_texture, plate.left, plate.bottom, plate.right, plate.top, 1, 1, 0, 0);
    kgl_ProjectionPopMatrix();
}

void GameRunTutorial()
{
    // The fixed seed gives the same random sequence on each run.
    CRandom random(kTutorialSeed);
    GameConfig config;
    std::memset(&config, 0, sizeof config);
    // The level's ball storage makes the record far too large for the stack.
    std::unique_ptr<TutorialState> holder(new TutorialState());
    TutorialState& state = *holder;

    TutorialInitState(state, random);
    GameDisplayInitState(state, random, config);
    // The display does not touch the dropper; set it again so the order of the two inits is moot.
    state.dropper_distance = kTutorialDropperDistance;
    state.state = kLevelTutorial;

    const KestrelScreenAwake awake;
    // Each frame takes input first, then advances the tutorial, and builds a new plate only when
    // TutorialRunFrame returns true. The overlay is drawn after the level so that it lies on top.
    KestrelEngine_RunScreen(
        Tutorial::GameEventHandler, &state, KestrelScreenOrder::kEventsFirst, [&] { return state.quit; },
        [&](double seconds)
        {
            if (TutorialRunFrame(state, random, seconds))
                UpdateTutorialStep(state);
        },
        [&]
        {
            GameDisplayDrawFrame(state);
            TutorialDrawOverlay(state);
        });

    GameLogicFreeState(state);
    GameDisplayFreeState(state);
    // Step 9 has no plate, so this call only frees the last picture and texture.
    state.step = 9;
    UpdateTutorialStep(state);
}
