// The owner-drawn buttons: the base state machine, choices, key buttons and the shared images.
#include "KestrelMenu.h"
#include "PopUpStyle.h"
#include "support/MenuTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

namespace
{
// A shown dialog holding three base buttons; it counts the clicks that reach it.
class BaseButtonTest : public ::testing::Test
{
protected:
    // The ids are 100 plus the index, so a click on mButtons[1] is recorded as 101. The dialog is
    // the parent of the buttons and deletes them with itself; the array only borrows them.
    void SetUp() override
    {
        mDialog = new wxDialog(nullptr, -1, "", wxPoint(0, 0), wxSize(300, 200));
        for (int i = 0; i < 3; ++i)
        {
            mButtons[i] = new CBaseHomemadeButton(mDialog, 100 + i);
            // The buttons start at y 10, 60 and 110 and measure 120 by 40. In a button's own
            // coordinates (0, 0) to (119, 39) is inside, and the drag steps of the mouse test are
            // placed by this size.
            mButtons[i]->SetSize(10, 10 + 50 * i, 120, 40);
        }
        mDialog->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { mClicks.push_back(event.GetId()); });
        mDialog->Bind(wxEVT_CHAR, [this](wxKeyEvent& event) { mDialogChars.push_back(event.GetKeyCode()); });
        mDialog->Show();
        Pump();
    }
    void TearDown() override
    {
        // A test that stops between a press and its release can leave a button holding the mouse.
        // wxWidgets does not allow a window to be destroyed while it has the capture, so it is
        // given back first.
        for (CBaseHomemadeButton* button : mButtons)
        {
            if (button->HasCapture())
                button->ReleaseMouse();
        }
        // Destroy only queues the deletion of a top-level window. The pump lets it happen here
        // instead of during the next test.
        mDialog->Destroy();
        Pump();
    }

    // Hands the event straight to the button's handler, so the outcome does not depend on where
    // the real pointer is and is complete on return. The default point (5, 5) lies inside.
    void Mouse(CBaseHomemadeButton* button, wxEventType type, int x = 5, int y = 5)
    {
        wxMouseEvent event(type);
        event.SetEventObject(button);
        event.SetPosition(wxPoint(x, y));
        // Only a press reports the left button as down; a motion event sent here reports it as up
        // even in the middle of a drag. The button therefore has to remember the press itself.
        event.m_leftDown = type == wxEVT_LEFT_DOWN;
        button->GetEventHandler()->ProcessEvent(event);
    }

    wxDialog* mDialog = nullptr;
    CBaseHomemadeButton* mButtons[3] = {};
    std::vector<int> mClicks;
    std::vector<int> mDialogChars;
};

enum Action
{
    Enter, // pointer enters the button
    Leave, // pointer leaves the button window (no capture)
    MoveOff, // pointer moves outside while captured
    MoveBack, // pointer moves back inside
    Press,
    Release,
    CaptureLost,
};

// An action and the state expected right after it. The value of down is compared with the mouse
// capture as well as with mMouseDown.
struct Step
{
    Action action;
    bool selected; // drawn pressed afterwards
    bool inside;
    bool down;
};

struct MouseCase
{
    const char* name;
    std::vector<Step> steps;
    int clicks;
};

// One button goes through all the sequences in turn, so each sequence has to end with the mouse
// released and outside, or the next would start from a wrong state.
TEST_F(BaseButtonTest, MouseSequencesGiveTheirStatesAndClicks)
{
    // In each row selected equals inside && down: the button is drawn pressed only while it is
    // held and the pointer is over it. A click needs a release in that state, so releasing after
    // MoveOff gives 0 clicks and after MoveBack gives 1.
    const MouseCase cases[] = {
        { "press and release",
            { { Enter, false, true, false }, { Press, true, true, true }, { Release, false, true, false } },
            1 },
        { "drag off and release outside",
            { { Enter, false, true, false }, { Press, true, true, true }, { MoveOff, false, false, true },
                { Release, false, false, false } },
            0 },
        { "drag off and back before releasing",
            { { Enter, false, true, false }, { Press, true, true, true }, { MoveOff, false, false, true },
                { MoveBack, true, true, true }, { Release, false, true, false } },
            1 },
        { "capture lost while held",
            { { Enter, false, true, false }, { Press, true, true, true }, { CaptureLost, false, true, false },
                { Release, false, true, false } },
            0 },
        { "hover only", { { Enter, false, true, false }, { Leave, false, false, false } }, 0 },
        { "second press while held is ignored",
            { { Enter, false, true, false }, { Press, true, true, true }, { Press, true, true, true },
                { Release, false, true, false } },
            1 },
        { "release without press", { { Enter, false, true, false }, { Release, false, true, false } }, 0 },
    };
    for (const MouseCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CBaseHomemadeButton* button = mButtons[0];
        mClicks.clear();
        int index = 0;
        for (const Step& step : c.steps)
        {
            SCOPED_TRACE(index++);
            switch (step.action)
            {
            case Enter:
                Mouse(button, wxEVT_ENTER_WINDOW);
                break;
            case Leave:
                Mouse(button, wxEVT_LEAVE_WINDOW, -3, 5);
                break;
            case MoveOff:
                // x = 130 is past the width of 120 while y stays in range, so leaving on one axis
                // alone must count as outside.
                Mouse(button, wxEVT_MOTION, 130, 5);
                break;
            case MoveBack:
                // (119, 39) is the last pixel inside a 120 by 40 button, which catches a bounds
                // check that is off by one.
                Mouse(button, wxEVT_MOTION, 119, 39);
                break;
            case Press:
                Mouse(button, wxEVT_LEFT_DOWN);
                break;
            case Release:
                Mouse(button, wxEVT_LEFT_UP);
                break;
            case CaptureLost:
            {
                // As the toolkit does when another grab takes the pointer away.
                if (button->HasCapture())
                    button->ReleaseMouse();
                // Releasing the capture from code does not produce this event, so it is sent by
                // hand. The press is forgotten with it, and the release that follows in the table
                // gives no click although the pointer is still inside.
                wxMouseCaptureLostEvent lost(button->GetId());
                lost.SetEventObject(button);
                button->GetEventHandler()->ProcessEvent(lost);
                break;
            }
            }
            EXPECT_EQ(step.selected, button->IsSelected());
            EXPECT_EQ(step.inside, button->mMouseInside);
            EXPECT_EQ(step.down, button->mMouseDown);
            // The capture is held exactly as long as the press. Without it the button would not
            // hear of a release outside its window.
            EXPECT_EQ(step.down, button->HasCapture());
        }
        EXPECT_EQ(static_cast<size_t>(c.clicks), mClicks.size());
        // Resets mMouseInside for the next sequence, which begins with Enter on this same button.
        Mouse(button, wxEVT_LEAVE_WINDOW, -3, 5);
    }
}

TEST_F(BaseButtonTest, PressTakesTheFocusButIsNotDrawnFocusedWhileHeld)
{
    Mouse(mButtons[2], wxEVT_ENTER_WINDOW);
    Mouse(mButtons[2], wxEVT_LEFT_DOWN);
    // The toolkit may apply a focus change only when events are processed, so FindFocus is asked
    // after a pump.
    Pump();
    EXPECT_EQ(mButtons[2], wxWindow::FindFocus());
    // The two questions differ: FindFocus names the window that gets the keys, while the button's
    // HasFocus answers false as long as the button is held and turns true on the release.
    EXPECT_FALSE(mButtons[2]->HasFocus());
    Mouse(mButtons[2], wxEVT_LEFT_UP);
    EXPECT_TRUE(mButtons[2]->HasFocus());
    EXPECT_FALSE(mButtons[0]->HasFocus());
}

TEST_F(BaseButtonTest, ClickIsDeliveredWhileTheButtonIsDrawnPressed)
{
    std::vector<bool> selectedDuringClick;
    // A handler bound to the button runs before the dialog's, because a command event starts at
    // its source and then climbs to the parents. It can thus look at the button in the middle of
    // the click.
    mButtons[1]->Bind(wxEVT_BUTTON,
        [&](wxCommandEvent& event)
        {
            selectedDuringClick.push_back(mButtons[1]->IsSelected());
            event.Skip(); // on to the dialog
        });
    // No pump follows, so the click must be delivered before HandleClick returns. The button is
    // selected for the length of that call and no longer.
    mButtons[1]->HandleClick();
    ASSERT_EQ(1u, selectedDuringClick.size());
    EXPECT_TRUE(selectedDuringClick[0]);
    EXPECT_FALSE(mButtons[1]->IsSelected());
    EXPECT_EQ(std::vector<int>({ 101 }), mClicks);
}

// Focus and target are separate because the answer depends on both. Return clicks the button that
// receives it, focused or not; Tab and the arrows move the focus only from the focused button and
// otherwise go on to the dialog.
TEST_F(BaseButtonTest, KeysClickMoveTheFocusOrGoToTheDialog)
{
    struct KeyCase
    {
        const char* name;
        int focused; // index of the focused button, -1 for none
        int target; // button that gets the character
        int key;
        int modifiers;
        int focusAfter; // -1: unchanged
        std::vector<int> clicks;
        std::vector<int> dialogChars;
    };
    // Clicks are ids and focus values are indexes. In the second row button 2 gets Return while
    // button 0 has the focus: the click is 102 and the focus stays at 0.
    const KeyCase cases[] = {
        { "Return clicks the focused button", 1, 1, WXK_RETURN, 0, 1, { 101 }, {} },
        { "Return clicks even without the focus", 0, 2, WXK_RETURN, 0, 0, { 102 }, {} },
        { "Tab moves forward", 0, 0, WXK_TAB, 0, 1, {}, {} },
        { "Shift+Tab moves back", 1, 1, WXK_TAB, wxMOD_SHIFT, 0, {}, {} },
        { "Down moves forward", 1, 1, WXK_DOWN, 0, 2, {}, {} },
        { "Right moves forward", 0, 0, WXK_RIGHT, 0, 1, {}, {} },
        { "Up moves back", 2, 2, WXK_UP, 0, 1, {}, {} },
        { "Left moves back", 1, 1, WXK_LEFT, 0, 0, {}, {} },
        { "Tab without the focus goes to the dialog", 0, 2, WXK_TAB, 0, 0, {}, { WXK_TAB } },
        { "Down without the focus goes to the dialog", 0, 1, WXK_DOWN, 0, 0, {}, { WXK_DOWN } },
        { "Escape goes to the dialog", 1, 1, WXK_ESCAPE, 0, 1, {}, { WXK_ESCAPE } },
        { "a letter goes to the dialog", 1, 1, 'A', 0, 1, {}, { 'A' } },
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        mClicks.clear();
        mDialogChars.clear();
        // Each case sets its own starting focus, so the order of the rows does not matter. The
        // assertion below stops the test if the focus did not arrive, as the later checks would
        // then mean nothing.
        mButtons[c.focused]->SetFocus();
        Pump();
        ASSERT_EQ(mButtons[c.focused], wxWindow::FindFocus());
        // The character is delivered to the target directly. A simulated key press would go to the
        // focused window and could not reach an unfocused button.
        SendChar(mButtons[c.target], c.key, c.modifiers);
        Pump();
        EXPECT_EQ(mButtons[c.focusAfter], wxWindow::FindFocus());
        EXPECT_EQ(c.clicks, mClicks);
        EXPECT_EQ(c.dialogChars, mDialogChars);
    }
}

// Menu buttons need the engine for the menu size.
class MenuButtonTest : public ::testing::Test
{
protected:
    // The engine comes first, since the dialog's parent is the engine's window and the buttons
    // take their size from the engine's menu size.
    void SetUp() override
    {
        mEngine = std::make_unique<TestEngine>(1024, 768);
        mDialog
            = new wxDialog(KestrelEngine_Private_GetParentWindow(), -1, "", wxPoint(0, 0), wxSize(600, 300));
        mDialog->Show();
        Pump();
    }
    // Undone in the reverse order: the dialog is a child of the engine's window and must be gone
    // before the engine is.
    void TearDown() override
    {
        mDialog->Destroy();
        Pump();
        mEngine.reset();
    }

    std::unique_ptr<TestEngine> mEngine;
    wxDialog* mDialog = nullptr;
};

// The entries end at the null pointer, which is how a choice finds the length of its list. The
// valid values are the indexes 0 to 2.
const char* kLevels[] = { "Easy", "Medium", "Hard", nullptr };

// The height is rounded down: 768 / 20 = 38.4 gives 38. The images are static members, so both
// buttons draw from the same three.
TEST_F(MenuButtonTest, ButtonsShareImagesOfATwentiethOfTheMenuHeight)
{
    CKestrelMenuButton* first = new CKestrelMenuButton(mDialog, 10001, "Play");
    CKestrelMenuButton* second = new CKestrelMenuButton(mDialog, 10002, "A much longer title than fits");
    EXPECT_EQ(38, CKestrelMenuButton::sButtonHeight);
    ASSERT_TRUE(CKestrelMenuButton::sButtonBitmapNormal.IsOk());
    EXPECT_EQ(38, CKestrelMenuButton::sButtonBitmapNormal.GetHeight());
    EXPECT_EQ(38, CKestrelMenuButton::sButtonBitmapSelected.GetHeight());
    EXPECT_EQ(38, CKestrelMenuButton::sButtonBitmapFocused.GetHeight());
    EXPECT_EQ(CKestrelMenuButton::sButtonBitmapNormal.GetWidth(), CKestrelMenuButton::sButtonWidth);
    EXPECT_GT(CKestrelMenuButton::sButtonWidth, 38);
    for (CKestrelMenuButton* button : { first, second })
    {
        // Equal minimum and maximum sizes keep a sizer from stretching or shrinking a button. The
        // long title gets the same width as the short one.
        EXPECT_EQ(wxSize(CKestrelMenuButton::sButtonWidth, 38), button->GetMinSize());
        EXPECT_EQ(wxSize(CKestrelMenuButton::sButtonWidth, 38), button->GetMaxSize());
    }
}

TEST_F(MenuButtonTest, ImagesFollowTheMenuHeightAfterAModeChange)
{
    new CKestrelMenuButton(mDialog, 10001, "Play");
    // Only the stored size changes; no display mode is switched. Making the next button has to
    // notice that the shared images are 38 high and replace them: 1080 / 20 = 54.
    gEngineData->size = CScreenSize(1920, 1080);
    CKestrelMenuButton* large = new CKestrelMenuButton(mDialog, 10002, "Settings");
    EXPECT_EQ(54, CKestrelMenuButton::sButtonHeight);
    EXPECT_EQ(54, CKestrelMenuButton::sButtonBitmapNormal.GetHeight());
    EXPECT_EQ(54, large->GetMinSize().GetHeight());
    gEngineData->size = CScreenSize(1024, 768);
}

// Right and Down add one, Left and Up take one away, and the result stays between 0 and 2.
// Starting at 2, Right leaves "Hard" in place; at 0 a further Left leaves "Easy".
TEST_F(MenuButtonTest, ChoiceStepsWithinItsListWithoutWrapping)
{
    int value = 2;
    CKestrelMenuChoice* choice = new CKestrelMenuChoice(mDialog, kLevels, &value);
    struct StepCase
    {
        int key;
        int value;
        const char* title;
    };
    const StepCase steps[] = {
        { WXK_RIGHT, 2, "Hard" },
        { WXK_DOWN, 2, "Hard" },
        { WXK_LEFT, 1, "Medium" },
        { WXK_LEFT, 0, "Easy" },
        { WXK_LEFT, 0, "Easy" },
        { WXK_UP, 0, "Easy" },
        { WXK_DOWN, 1, "Medium" },
        { WXK_RIGHT, 2, "Hard" },
        { WXK_UP, 1, "Medium" },
    };
    choice->SetFocus();
    Pump();
    for (const StepCase& step : steps)
    {
        // The choice writes through the pointer it was given, so value changes during this call,
        // with no separate step to store it.
        SendChar(choice, step.key);
        EXPECT_EQ(step.value, value);
        EXPECT_EQ(step.title, choice->GetButtonTitle());
        // The arrows belong to the choice: the focus stays.
        EXPECT_EQ(choice, wxWindow::FindFocus());
    }
}

TEST_F(MenuButtonTest, ChoiceValuesOutsideTheListStartAtTheFirstEntry)
{
    // The pairs are the stored value and the one expected after construction. 3 and -1 lie just
    // outside the list, 0 and 2 are its ends and stay as they are.
    const int values[][2] = { { 7, 0 }, { 3, 0 }, { -1, 0 }, { -5, 0 }, { 2, 2 }, { 0, 0 } };
    for (const auto& pair : values)
    {
        int value = pair[0];
        CKestrelMenuChoice* choice = new CKestrelMenuChoice(mDialog, kLevels, &value);
        // Nothing happens between the constructor and this check, so the constructor itself writes
        // the repaired value back.
        EXPECT_EQ(pair[1], value) << "stored " << pair[0];
        EXPECT_EQ(kLevels[pair[1]], choice->GetButtonTitle());
        // Stepping from a repaired value stays inside the list.
        SendChar(choice, WXK_LEFT);
        EXPECT_GE(value, 0);
    }
    // With only the terminator there is no entry to show. The value becomes 0, the title a dash,
    // and stepping must not read past the terminator.
    const char* empty[] = { nullptr };
    int value = 4;
    CKestrelMenuChoice* nothing = new CKestrelMenuChoice(mDialog, empty, &value);
    EXPECT_EQ(0, value);
    EXPECT_EQ("-", nothing->GetButtonTitle());
    SendChar(nothing, WXK_RIGHT);
    EXPECT_EQ(0, value);
}

TEST_F(MenuButtonTest, PopUpEntriesSetTheValueByTheirId)
{
    int value = 0;
    CKestrelMenuChoice* choice = new CKestrelMenuChoice(mDialog, kLevels, &value);
    // An entry's id is 10001 plus its index, so 10003 stores 2. 10004 and 10000 lie just outside
    // the three ids. The value carries over from row to row, and it is 0 before those two and must
    // be 0 after them.
    const int commands[][2] = { { 10003, 2 }, { 10002, 1 }, { 10001, 0 }, { 10004, 0 }, { 10000, 0 } };
    for (const auto& command : commands)
    {
        // The command is given to the choice as if an entry had been picked, so storing is tested
        // without opening a list.
        wxCommandEvent event(wxEVT_MENU, command[0]);
        event.SetEventObject(choice);
        choice->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(command[1], value) << "item " << command[0];
    }
}

TEST(PopUpStyle, TheDesktopTakesTheStyleAndLaterOnesReplaceIt)
{
    // The choices' lists are styled only through the platform: one it cannot reach leaves them unstyled.
    EXPECT_TRUE(PlatformPopUpStyle_Set("menu { background-color: #000000; }\n"));
    EXPECT_TRUE(PlatformPopUpStyle_Set("menu menuitem label { color: #ffffff; font-size: 24px; }\n"));
}

namespace
{
// The relative luminance of an sRGB colour, from 0 for black to 1 for white. It reads three bytes
// in the order red, green, blue. A mid grey of 128 gives about 0.216, not 0.5, as the channels are
// made linear first.
double RelativeLuminance(const unsigned char* rgb)
{
    double y = 0;
    const double weights[3] = { 0.2126, 0.7152, 0.0722 };
    for (int k = 0; k < 3; ++k)
    {
        const double c = rgb[k] / 255.0;
        // Dark channels use the straight part of the sRGB curve; with bytes these are the values 0
        // to 10, since 10 / 255 = 0.039 and 11 / 255 = 0.043.
        y += weights[k] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return y;
}

// The screen while a new choice's list is up, opened on the given value.
wxImage ScreenWithListOpen(wxWindow* parent, int shown)
{
    int value = shown;
    CKestrelMenuChoice* choice = new CKestrelMenuChoice(parent, kLevels, &value);
    // The constructor may write to value, as it does for one outside the list, so the wanted value
    // is set again before the list opens.
    value = shown;
    bool open = false;
    choice->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) { open = true, event.Skip(); });
    wxImage screen;
    int ticks = 0;
    // The list runs its own event loop while it is up, so the code below cannot go on until it
    // closes. The picture and the closing key have to come from a timer inside that time.
    wxTimer grabber;
    grabber.Bind(wxEVT_TIMER,
        [&](wxTimerEvent&)
        {
            // Ticks are counted only once the list is open, and the first one is let pass. That
            // leaves at least one full interval of 200 ms for the list to be painted.
            if (!open || ++ticks < 2)
                return;
            if (!screen.IsOk())
            {
                wxScreenDC dc;
                const wxSize size = dc.GetSize();
                wxBitmap bitmap(size);
                wxMemoryDC memory(bitmap);
                memory.Blit(0, 0, size.x, size.y, &dc, 0, 0);
                // A bitmap should not be read while a device context still has it selected, so it
                // is taken out before the conversion.
                memory.SelectObject(wxNullBitmap);
                screen = bitmap.ConvertToImage();
            }
            // Sent as a real key, because the open list holds the keyboard. It is repeated on
            // later ticks in case one press is not taken, while the picture is taken once.
            wxUIActionSimulator().Char(WXK_ESCAPE);
        });
    grabber.Start(200);
    choice->SetFocus();
    Pump();
    SendChar(choice, WXK_RETURN);
    Pump();
    // open stays true after the list has closed, so a running timer would go on sending Escape to
    // whatever has the focus.
    grabber.Stop();
    choice->Destroy();
    Pump();
    // If the list never opened the image is still invalid; the caller checks IsOk before it reads
    // a pixel.
    return screen;
}
} // namespace

// The mark of the current value in a choice's list stands out from the list's black at 4.5 : 1 or more.
// The marks stand in a column of their own between the list's frame and the entries' names.
TEST_F(MenuButtonTest, TheListsMarkOfTheCurrentValueIsReadable)
{
    // The pointer is moved outside the 600 by 300 dialog so that it does not highlight an entry of
    // the list.
    wxUIActionSimulator().MouseMove(1000, 10);
    const wxImage screen = ScreenWithListOpen(mDialog, 1);
    ASSERT_TRUE(screen.IsOk());
    const int width = screen.GetWidth(), height = screen.GetHeight();
    auto lit = [&](int x, int y)
    { return screen.GetRed(x, y) + screen.GetGreen(x, y) + screen.GetBlue(x, y) > 0; };
    // The list's frame is the only thing drawn on the black test screen besides what it holds.
    int left = width, right = -1, top = height, bottom = -1;
    // Finds the smallest box around the lit pixels. The limits start reversed, so a wholly black
    // screen leaves right at -1 and the assertion below fails.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (lit(x, y))
            {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_LT(left + 20, right) << "the list is on the screen";
    // Inside the frame: the first run of columns with anything in them is the marks' column.
    auto columnLit = [&](int x)
    {
        // Leaves out two rows at the top and two at the bottom, where the frame's own lines would
        // make each column count as lit.
        for (int y = top + 2; y < bottom - 1; ++y)
            if (lit(x, y))
                return true;
        return false;
    };
    // Two scans from left to right: the first skips the empty columns after the frame, the second
    // runs to the end of the first lit group. The marks are then the columns from marksLeft up to
    // but not including x.
    int x = left + 2;
    while (x < right - 1 && !columnLit(x))
        ++x;
    const int marksLeft = x;
    while (x < right - 1 && columnLit(x))
        ++x;
    ASSERT_LT(marksLeft, x);
    // Reaching the right edge would mean that no empty column parts the marks from the names, and
    // the measurement would include the names.
    ASSERT_LT(x, right - 1) << "the names stand right of the marks";
    double brightest = 0;
    for (int mx = marksLeft; mx < x; ++mx)
        for (int y = top + 2; y < bottom - 1; ++y)
        {
            const unsigned char rgb[3]
                = { screen.GetRed(mx, y), screen.GetGreen(mx, y), screen.GetBlue(mx, y) };
            // The brightest pixel stands for the mark, since the smoothed edges of a glyph are
            // darker than its colour.
            brightest = std::max(brightest, RelativeLuminance(rgb));
        }
    // The contrast ratio is (L + 0.05) / (0 + 0.05) against black, so 4.5 needs a luminance of
    // 0.175. Among greys that takes a value of at least 117.
    EXPECT_GE((brightest + 0.05) / 0.05, 4.5)
        << "the brightest of the marks has a luminance of " << brightest;
}

TEST_F(MenuButtonTest, ReturnOnAChoiceOpensItsListAndTheChosenEntryIsStored)
{
    int value = 1;
    CKestrelMenuChoice* choice = new CKestrelMenuChoice(mDialog, kLevels, &value);
    bool open = false;
    std::vector<wxString> entries;
    std::vector<wxString> marked; // the entries shown with a check mark
    // The menu is read while it is opening, as the event's pointer is only good for that time.
    // Labels and ids are joined to check names, order and numbering in one comparison.
    choice->Bind(wxEVT_MENU_OPEN,
        [&](wxMenuEvent& event)
        {
            open = true;
            if (wxMenu* list = event.GetMenu())
            {
                for (wxMenuItem* item : list->GetMenuItems())
                {
                    entries.push_back(item->GetItemLabelText() + wxString::Format("=%d", item->GetId()));
                    if (item->IsChecked())
                        marked.push_back(item->GetItemLabelText());
                }
            }
            event.Skip();
        });
    // Clearing the flag stops the timer from typing once the list is gone, when its keys would
    // land in the dialog.
    choice->Bind(wxEVT_MENU_CLOSE,
        [&](wxMenuEvent& event)
        {
            open = false;
            event.Skip();
        });
    bool clickReachedDialog = false;
    // A command event climbs to the parent unless it is handled. This notices a click that the
    // choice should have kept for itself to open the list.
    mDialog->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { clickReachedDialog = true; });
    // Once the list is up, the player walks down to the third entry and takes it.
    int ticks = 0;
    wxTimer player;
    player.Bind(wxEVT_TIMER,
        [&](wxTimerEvent&)
        {
            if (!open)
                return;
            wxUIActionSimulator keyboard;
            // After ten rounds without success the list is closed with Escape, so that the test
            // fails on its checks instead of hanging.
            if (++ticks > 10)
            {
                keyboard.Char(WXK_ESCAPE);
                return;
            }
            // The list comes up with no entry highlighted, so the first Down lands on "Easy", the
            // second on "Medium" and the third on "Hard".
            keyboard.Char(WXK_DOWN);
            keyboard.Char(WXK_DOWN);
            keyboard.Char(WXK_DOWN);
            keyboard.Char(WXK_RETURN);
        });
    player.Start(300);
    choice->SetFocus();
    Pump();
    SendChar(choice, WXK_RETURN);
    Pump();
    player.Stop();
    EXPECT_EQ(std::vector<wxString>({ "Easy=10001", "Medium=10002", "Hard=10003" }), entries);
    // The list marks the value it was opened on.
    EXPECT_EQ(std::vector<wxString>({ "Medium" }), marked);
    EXPECT_EQ(2, value);
    EXPECT_EQ("Hard", choice->GetButtonTitle());
    EXPECT_FALSE(clickReachedDialog);
}

TEST_F(MenuButtonTest, ChoiceTriangleSitsInASquareCutOffTheRight)
{
    int value = 0;
    CKestrelMenuChoice* choice = new CKestrelMenuChoice(mDialog, kLevels, &value);
    // The canvas is larger than the 200 by 32 rectangle, so drawing that strays outside it shows
    // up in the count of dark pixels.
    wxBitmap canvas(240, 40, 24);
    wxMemoryDC dc(canvas);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    CScreenRect rect(0, 0, 200, 32);
    choice->DrawButtonEmbelishments(&dc, rect);
    dc.SelectObject(wxNullBitmap);
    // The rectangle is changed in place: a square as wide as the height is taken off the right,
    // 200 - 32 = 168, and what remains is left for the title.
    EXPECT_EQ(168, rect.right);
    EXPECT_EQ(0, rect.left);
    EXPECT_EQ(32, rect.bottom);
    // a = 4: the triangle spans x 176..192 at y 12 and narrows to its tip at (184, 20).
    wxImage image = canvas.ConvertToImage();
    auto dark = [&](int x, int y) { return image.GetRed(x, y) < 128; };
    // The points test the slanted sides as well as the extent. One row below the base the triangle
    // covers about x 177 to 191, so 179 and 189 are dark; at y 18 it covers about 182 to 186, so
    // 178 is not.
    EXPECT_TRUE(dark(184, 13));
    EXPECT_TRUE(dark(179, 13));
    EXPECT_TRUE(dark(189, 13));
    EXPECT_TRUE(dark(184, 18));
    EXPECT_FALSE(dark(184, 10));
    EXPECT_FALSE(dark(184, 22));
    EXPECT_FALSE(dark(174, 13));
    EXPECT_FALSE(dark(194, 13));
    EXPECT_FALSE(dark(178, 18));
    int darkPixels = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 240; ++x)
            darkPixels += dark(x, y);
    // Half of 16 x 8, give or take the edges.
    EXPECT_NEAR(64, darkPixels, 16);
}

TEST_F(MenuButtonTest, KeyButtonArmsAndTakesTheNextKey)
{
    struct KeyCase
    {
        const char* name;
        std::vector<int> keys; // -1 is a click
        int code;
        bool waiting;
        const char* title;
    };
    // While armed, Escape, Return, keypad Enter and F11 cancel the wait and leave the code alone;
    // the other keys tried, Tab among them, are stored. On an idle button Return acts as a click
    // and arms it.
    const KeyCase cases[] = {
        { "idle shows its key", {}, 314, false, "Left" },
        { "a click arms it", { -1 }, 314, true, "Press Key..." },
        { "a letter is assigned", { -1, 'A' }, 'A', false, "A" },
        { "a function key is assigned", { -1, WXK_F5 }, WXK_F5, false, "F5" },
        { "Escape only disarms", { -1, WXK_ESCAPE }, 314, false, "Left" },
        { "a second click disarms", { -1, -1 }, 314, false, "Left" },
        { "Return while armed only disarms", { -1, WXK_RETURN }, 314, false, "Left" },
        { "keypad Enter while armed only disarms", { -1, WXK_NUMPAD_ENTER }, 314, false, "Left" },
        { "F11 while armed only disarms", { -1, WXK_F11 }, 314, false, "Left" },
        { "Tab while armed is assigned", { -1, WXK_TAB }, WXK_TAB, false, "Tab" },
        { "Return on an idle button arms it", { WXK_RETURN }, 314, true, "Press Key..." },
    };
    std::vector<int> dialogChars;
    mDialog->Bind(wxEVT_CHAR, [&](wxKeyEvent& event) { dialogChars.push_back(event.GetKeyCode()); });
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case has its own code and button, so an armed state or a stored key cannot leak
        // into the next one.
        int code = 314;
        CKestrelMenuKeyButton* button = new CKestrelMenuKeyButton(mDialog, -1, &code);
        dialogChars.clear();
        button->SetFocus();
        Pump();
        for (int key : c.keys)
        {
            if (key == -1)
                button->HandleClick();
            else
                PressKey(button, key);
            Pump();
        }
        EXPECT_EQ(c.code, code);
        EXPECT_EQ(c.waiting, button->mWaitingForKey);
        EXPECT_EQ(c.title, button->GetButtonTitle());
        // An armed button swallows every key, Escape included.
        EXPECT_TRUE(dialogChars.empty());
        // The button keeps the address of this round's code, so it is removed before that variable
        // goes out of scope.
        button->Destroy();
        Pump();
    }
}

TEST_F(MenuButtonTest, KeyButtonStopsWaitingWhenItLosesTheFocus)
{
    int code = 32;
    CKestrelMenuKeyButton* button = new CKestrelMenuKeyButton(mDialog, -1, &code);
    CKestrelMenuButton* other = new CKestrelMenuButton(mDialog, 10001, "Other");
    other->SetPosition(wxPoint(0, 100));
    button->HandleClick();
    Pump();
    ASSERT_TRUE(button->mWaitingForKey);
    // The loss of focus can only be tested if the waiting button has it to begin with.
    ASSERT_EQ(button, wxWindow::FindFocus());
    // A mouse press on another button takes the focus away.
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetEventObject(other);
    other->GetEventHandler()->ProcessEvent(press);
    Pump();
    EXPECT_FALSE(button->mWaitingForKey);
    EXPECT_EQ("Space", button->GetButtonTitle());
    // The key is sent to the button although it lost the focus: no longer armed, it must leave the
    // stored 32 alone.
    PressKey(button, 'Z');
    EXPECT_EQ(32, code);
    // The press made the other button capture the mouse. The release gives it back before TearDown
    // destroys the window.
    wxMouseEvent release(wxEVT_LEFT_UP);
    other->GetEventHandler()->ProcessEvent(release);
}
} // namespace
