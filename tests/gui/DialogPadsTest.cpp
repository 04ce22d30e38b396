// The dialogs before the game window with a gamepad: the d-pad between the buttons (and through the
// display dialog's list), A to choose, B for the cancel button; and a real pad, through SDL's virtual
// joystick, working the agreement shown as the game shows it.
#include "KestrelDialogPads.h"
#include "KestrelDisplay.h"
#include "support/ToolkitEnvironment.h"
#include "support/WindowManagerSupport.h"
#include "ui/LicenseAgreementDialog.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <wx/listbox.h>
#include <wx/timer.h>
#include <wx/wx.h>

#include <functional>
#include <vector>

namespace
{
::testing::Environment* const gToolkit = ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

// Runs steps one after another on the toolkit's timer while a dialog is up, and ends the dialog with
// wxID_ABORT if it is still up after the last (the pads did not answer it). A step that returns false
// is tried again at the next tick, a bounded number of times.
class Script : public wxTimer
{
public:
    Script(wxDialog& dialog, std::vector<std::function<bool()>> steps)
        : mDialog(dialog)
        , mSteps(std::move(steps))
    {
        Start(150);
    }
    void Notify() override
    {
        if (mNext < mSteps.size() && mTries < kMaxTries)
        {
            ++mTries;
            if (mSteps[mNext]())
            {
                ++mNext;
                mTries = 0;
            }
        }
        else if (mDialog.IsModal())
            mDialog.EndModal(wxID_ABORT);
    }

private:
    static constexpr int kMaxTries = 40;
    wxDialog& mDialog;
    std::vector<std::function<bool()>> mSteps;
    size_t mNext = 0;
    int mTries = 0;
};

PlatformGamepadEvent Down(int button)
{
    return { PlatformGamepadEvent::kButtonDown, 1, button, 0.0 };
}

// Whether the dialog is up with the focus in one of its controls: until then a press has nowhere to go.
bool FocusIn(wxDialog& dialog)
{
    wxWindow* focus = wxWindow::FindFocus();
    return dialog.IsShownOnScreen() && focus && wxGetTopLevelParent(focus) == &dialog;
}

// The presses, one a step once the dialog is on screen, delivered to it as the pads' poll delivers
// them (straight to the dialog, so the window manager's focus does not matter).
std::vector<std::function<bool()>> Presses(wxDialog& dialog, const std::vector<int>& buttons)
{
    std::vector<std::function<bool()>> steps { [&dialog] { return dialog.IsShownOnScreen(); } };
    for (int button : buttons)
        steps.push_back(
            [&dialog, button]
            {
                KestrelDialogPads_Deliver(dialog, { Down(button) });
                return true;
            });
    return steps;
}

// Where the pointer is while a dialog is up. Without a window manager the keyboard goes to the window
// under the pointer, so in a corner the dialog never has it, as under a window manager that keeps it
// elsewhere; the pads must work the dialog all the same.
enum class Keyboard
{
    kGiven,
    kElsewhere
};

// The presses of Presses, each once the dialog is on screen and, when it is given the keyboard, has
// it.
std::vector<std::function<bool()>> PressesWith(Keyboard keyboard, wxDialog& dialog, const std::vector<int>& buttons)
{
    std::vector<std::function<bool()>> steps = Presses(dialog, buttons);
    if (keyboard == Keyboard::kGiven)
        steps.front() = [&dialog]
        {
            if (!dialog.IsShownOnScreen())
                return false;
            const wxRect frame = dialog.GetScreenRect();
            WindowManagerSupport::MovePointer(frame.x + frame.width / 2, frame.y + frame.height / 2);
            return FocusIn(dialog);
        };
    else
        WindowManagerSupport::MovePointer(0, 0);
    return steps;
}

TEST(DialogPads, TheAgreementAnswersTheDpadAAndB)
{
    struct Case
    {
        std::vector<int> presses;
        int result;
    };
    // The agreement opens with the focus on its text, then come Cancel (the default button) and Agree.
    const Case cases[] = {
        { { kGamepadA }, wxID_CANCEL },
        { { kGamepadRight, kGamepadRight, kGamepadA }, wxID_OK },
        { { kGamepadDown, kGamepadDown, kGamepadA }, wxID_OK },
        { { kGamepadRight, kGamepadA }, wxID_CANCEL },
        { { kGamepadRight, kGamepadRight, kGamepadLeft, kGamepadA }, wxID_CANCEL },
        { { kGamepadRight, kGamepadRight, kGamepadB }, wxID_CANCEL },
        // Buttons a dialog has no use for change nothing.
        { { kGamepadStart }, wxID_ABORT },
    };
    for (Keyboard keyboard : { Keyboard::kGiven, Keyboard::kElsewhere })
        for (const Case& c : cases)
        {
            CLicenseAgreementDialog dialog("Play well.\n");
            Script script(dialog, PressesWith(keyboard, dialog, c.presses));
            EXPECT_EQ(dialog.ShowModal(), c.result)
                << "presses: " << c.presses.size()
                << (keyboard == Keyboard::kGiven ? ", with the keyboard" : ", without the keyboard");
        }
}

TEST(DialogPads, TheDisplayDialogsListIsSteppedAndChosenFrom)
{
    // From Cancel back to the list; down and up leave its first line selected, A chooses it (OK is
    // the default button).
    CDisplayDialog dialog;
    ASSERT_FALSE(dialog.mItems.empty());
    Script script(dialog, PressesWith(Keyboard::kElsewhere, dialog, { kGamepadLeft, kGamepadDown, kGamepadUp, kGamepadA }));
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.mListBox->GetSelection(), 0);
    EXPECT_TRUE(dialog.mChosenMode == dialog.mItems[0]);

    // B cancels from anywhere.
    for (const std::vector<int>& presses : { std::vector<int> { kGamepadB }, { kGamepadLeft, kGamepadB } })
    {
        CDisplayDialog cancelled;
        Script cancel(cancelled, PressesWith(Keyboard::kGiven, cancelled, presses));
        EXPECT_EQ(cancelled.ShowModal(), wxID_CANCEL);
    }
}

TEST(DialogPads, AVirtualPadWorksTheAgreementAsTheGameShowsIt)
{
    // The joystick subsystem is started first so that the virtual pad is there when the dialog's
    // pads are opened.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        GTEST_SKIP() << "no game-controller subsystem here: " << SDL_GetError();
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test Pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    if (device < 0)
    {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        GTEST_SKIP() << "no virtual joysticks in this SDL: " << SDL_GetError();
    }
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr);
    // A press is let go only once the dialog's focus has moved: the pads are polled, and on a loaded
    // machine a press and its release in one poll would never be seen.
    wxWindow* before = nullptr;
    auto press = [joystick, &before](int button)
    {
        return [=, &before]
        {
            before = wxWindow::FindFocus();
            SDL_JoystickSetVirtualButton(joystick, button, 1);
            return true;
        };
    };
    auto releaseOnceMoved = [joystick, &before](int button)
    {
        return [=, &before]
        {
            if (wxWindow::FindFocus() == before)
                return false;
            SDL_JoystickSetVirtualButton(joystick, button, 0);
            return true;
        };
    };
    CLicenseAgreementDialog dialog("Play well.\n");
    // The first press waits until the dialog is up, which the pads work whether it has the keyboard
    // or not; A is held until the dialog has ended (the script gives up after its bounded tries).
    auto untilEnded = [] { return false; };
    WindowManagerSupport::MovePointer(0, 0);
    Script script(dialog,
        std::vector<std::function<bool()>> { [&dialog] { return dialog.IsShownOnScreen(); },
            press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), releaseOnceMoved(SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
            press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), releaseOnceMoved(SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
            press(SDL_CONTROLLER_BUTTON_A), untilEnded });
    EXPECT_EQ(KestrelEngine_ShowModalWithPads(dialog), wxID_OK);

    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(device);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}
} // namespace
