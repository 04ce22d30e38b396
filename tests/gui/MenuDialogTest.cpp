// The menu dialog: its results, keyboard handling, engine handshake, layout sizes and painted sections.
#include "KestrelMenu.h"
#include "support/MenuTestSupport.h"
#include "ui/DialogLayout.h"
#include "ui/Utilities.h"

#include <gtest/gtest.h>
#include <memory>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

namespace
{
// The menus are local to each test, so they are gone before TearDown takes the engine away that
// they register with.
class MenuDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { mEngine = std::make_unique<TestEngine>(1024, 768); }
    void TearDown() override { mEngine.reset(); }

    // A menu like the game's: a key button, two push buttons, and no child with the affirmative id.
    void Build(CKestrelMenu& menu)
    {
        // The menu keeps the address of mKey and writes an assigned key there. As a member of the
        // fixture it outlives the menus of the tests.
        menu.AddKeySelect(&mKey);
        menu.AddButton(10001, "Play");
        menu.AddButton(wxID_EXIT, "Quit");
    }

    std::unique_ptr<TestEngine> mEngine;
    int mKey = 314;
};

CKestrelMenuButton* Play(CKestrelMenu& menu)
{
    return FindButton(&menu, "Play");
}

TEST_F(MenuDialogTest, EachWayOutGivesItsResult)
{
    // act runs while the menu is modal and must bring it to an end; result is what the modal loop
    // then returns.
    struct Case
    {
        const char* name;
        std::function<void(CKestrelMenu&)> act;
        int result;
    };
    const Case cases[] = {
        { "Escape on a focused push button gives the escape id",
            [](CKestrelMenu& menu)
            {
                Play(menu)->SetFocus();
                PressKey(Play(menu), WXK_ESCAPE);
            },
            wxID_CANCEL },
        { "Return reaching the dialog gives the affirmative id",
            [](CKestrelMenu& menu) { SendChar(&menu, WXK_RETURN); }, wxID_OK },
        { "Return on a focused push button gives its id",
            [](CKestrelMenu& menu)
            {
                Play(menu)->SetFocus();
                PressKey(Play(menu), WXK_RETURN);
            },
            10001 },
        { "a click gives the button's id",
            [](CKestrelMenu& menu)
            {
                CKestrelMenuButton* quit = FindButton(&menu, "Quit");
                // The pointer has to enter first: a release counts as a click only when the button
                // knows that the pointer is inside. The events' default position (0, 0) is the
                // button's first pixel.
                wxMouseEvent enter(wxEVT_ENTER_WINDOW), down(wxEVT_LEFT_DOWN), up(wxEVT_LEFT_UP);
                quit->GetEventHandler()->ProcessEvent(enter);
                quit->GetEventHandler()->ProcessEvent(down);
                quit->GetEventHandler()->ProcessEvent(up);
            },
            wxID_EXIT },
        { "a close request gives the exit id", [](CKestrelMenu& menu) { menu.Close(); }, wxID_EXIT },
        { "the quit command gives the exit id",
            [](CKestrelMenu& menu)
            {
                wxCommandEvent quit(wxEVT_MENU, wxID_EXIT);
                menu.GetEventHandler()->ProcessEvent(quit);
            },
            wxID_EXIT },
        { "the quit command sent to the game window ends the menu",
            [](CKestrelMenu&)
            {
                // The command goes to the game window and not to the menu, so the menu ends only
                // if the window passes it on to the dialog registered with the engine.
                wxCommandEvent quit(wxEVT_MENU, wxID_EXIT);
                gEngineData->frame->GetEventHandler()->ProcessEvent(quit);
            },
            wxID_EXIT },
        { "closing the game window ends the menu", [](CKestrelMenu&) { gEngineData->frame->Close(); },
            wxID_EXIT },
        { "Escape and a click queued together: the first one counts",
            [](CKestrelMenu& menu)
            {
                // The Escape already ends the menu with wxID_CANCEL. The click arrives before the
                // modal loop has returned and must not replace that result with 10001.
                SendChar(&menu, WXK_ESCAPE);
                Play(menu)->HandleClick();
            },
            wxID_CANCEL },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case needs a new menu, as one that has been shown cannot be built on again.
        CKestrelMenu menu(wxID_OK, wxID_CANCEL);
        Build(menu);
        int result = RunMenu(menu, [&](CKestrelMenu&) { c.act(menu); });
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(nullptr, gEngineData->dialog);
        // The game window has to survive even the case that closes it: with a menu up, the close
        // request ends the menu and leaves the window for the next case.
        EXPECT_TRUE(gEngineData->frame->IsShown());
    }
}

TEST_F(MenuDialogTest, EscapeWhileAKeyButtonWaitsOnlyDisarmsIt)
{
    CKestrelMenu menu(wxID_OK, wxID_CANCEL);
    Build(menu);
    CKestrelMenuKeyButton* key = FindChild<CKestrelMenuKeyButton>(&menu);
    bool stillOpen = false;
    int result = RunMenu(menu,
        [&](CKestrelMenu&)
        {
            key->HandleClick();
            PressKey(key, WXK_ESCAPE);
            Pump();
            // Read while the menu is running, since after RunMenu it would be false in any event.
            // The second Escape finds the button idle, passes through to the dialog and ends the
            // menu.
            stillOpen = menu.IsModal();
            EXPECT_FALSE(key->mWaitingForKey);
            PressKey(key, WXK_ESCAPE);
        });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(wxID_CANCEL, result);
    EXPECT_EQ(314, mKey);
}

TEST_F(MenuDialogTest, ShowModalFocusesTheAffirmativeButtonAndRegistersWithTheEngine)
{
    CKestrelMenu menu(wxID_OK, wxID_CANCEL);
    // The affirmative button is added second, so a menu that merely focused its first button would
    // fail.
    menu.AddButton(wxID_CANCEL, "Abort");
    menu.AddButton(wxID_OK, "Continue");
    wxWindow* focus = nullptr;
    CKestrelMenu* registered = nullptr;
    int suspended = 0;
    int result = RunMenu(menu,
        [&](CKestrelMenu&)
        {
            // These values hold only while the menu is up, so they are copied here and compared
            // after it has closed.
            focus = wxWindow::FindFocus();
            registered = gEngineData->dialog;
            suspended = gEngineData->mouse_suspend_count;
            PressKey(focus, WXK_RETURN);
        });
    EXPECT_EQ(FindButton(&menu, "Continue"), focus);
    EXPECT_EQ(&menu, registered);
    EXPECT_EQ(1, suspended);
    // The suspension of the mouse is counted, and the menu must take back exactly the one it
    // added, or the game would stay without its mouse.
    EXPECT_EQ(0, gEngineData->mouse_suspend_count);
    EXPECT_EQ(wxID_OK, result);
}

TEST_F(MenuDialogTest, SizesAreFractionsOfTheMenuSize)
{
    CKestrelMenu menu(wxID_OK, wxID_CANCEL);
    // Widths are fractions of 1024 and heights of 768, rounded down: 0.75 x 1024 = 768 and 0.2 x
    // 768 = 153.6, so 153.
    menu.AddBitmap("text_orbvault", 0.75, 0.2);
    menu.AddSpace(0, 0.05);
    menu.AddStaticText("Left:");
    menu.AddStretch(3);
    // The last sizer on the stack is the innermost open group and receives what is added. No group
    // was begun here, so it is the menu's own, with its items in the order of the calls.
    wxSizerItemList& items = menu.mLayout->mSizerStack.back()->GetChildren();
    ASSERT_EQ(4u, items.size());
    auto item = items.begin();

    wxStaticBitmap* picture = dynamic_cast<wxStaticBitmap*>((*item)->GetWindow());
    ASSERT_NE(nullptr, picture);
    wxSize fitted = picture->GetBitmap().GetSize();
    // The picture keeps its proportions: one side meets its limit exactly and the other stays
    // within its own.
    EXPECT_TRUE((fitted.x == 768 && fitted.y <= 153) || (fitted.y == 153 && fitted.x <= 768))
        << fitted.x << "x" << fitted.y;
    EXPECT_EQ(wxCENTRE | wxALL, (*item)->GetFlag());
    EXPECT_EQ(5, (*item)->GetBorder());

    ++item;
    ASSERT_TRUE((*item)->IsSpacer());
    // 0.05 x 768 = 38.4 gives 38. A fixed space has proportion 0, while the stretch further down
    // has no size of its own and takes 3 shares of what is left over.
    EXPECT_EQ(wxSize(0, 38), (*item)->GetSpacer());
    EXPECT_EQ(0, (*item)->GetProportion());

    ++item;
    wxStaticText* text = dynamic_cast<wxStaticText*>((*item)->GetWindow());
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(*wxWHITE, text->GetForegroundColour());
    EXPECT_EQ(wxALL, (*item)->GetFlag());
    wxClientDC dc(text);
    // A new device context need not use the label's font, so it is selected before measuring. A
    // font rarely meets a pixel height exactly, hence a range below 32.
    dc.SetFont(text->GetFont());
    EXPECT_LE(dc.GetCharHeight(), 32);
    EXPECT_GE(dc.GetCharHeight(), 26);

    ++item;
    EXPECT_EQ(wxSize(0, 0), (*item)->GetSpacer());
    EXPECT_EQ(3, (*item)->GetProportion());
}

TEST_F(MenuDialogTest, BrokenBuildingThrowsItsSiteString)
{
    CKestrelMenu closedTooOften(wxID_OK, wxID_CANCEL);
    try
    {
        // No group was begun, so there is none to close. The menu throws a plain string, which is
        // why the handlers catch const char*.
        closedTooOften.EndGroup();
        FAIL() << "no exception";
    }
    catch (const char* site)
    {
        EXPECT_STREQ("{74663E4A-0E33-4bca-904E-2D9FA7404551}", site);
    }
    CKestrelMenu leftOpen(wxID_OK, wxID_CANCEL);
    leftOpen.BeginGroup(false, false);
    try
    {
        leftOpen.ShowModal();
        FAIL() << "no exception";
    }
    catch (const char* site)
    {
        EXPECT_STREQ("{46A447EF-631B-4af7-BD8E-BB2C769A8E10}", site);
    }
    // The unclosed group is found before the menu registers with the engine, so the failed
    // ShowModal leaves no pointer to a menu that never ran.
    EXPECT_EQ(nullptr, gEngineData->dialog);

    // Once shown, the menu is finished: building on is refused, not a crash.
    CKestrelMenu shown(wxID_OK, wxID_CANCEL);
    shown.AddButton(wxID_OK, "OK");
    RunMenu(shown, [](CKestrelMenu& menu) { menu.EndModal(wxID_OK); });
    try
    {
        shown.AddButton(10001, "Late");
        FAIL() << "no exception";
    }
    catch (const char* site)
    {
        EXPECT_STREQ("{A7ED3D4A-450A-4f37-90c8-2CF59235177D}", site);
    }
    // The refusal comes before the button becomes a child of the menu, so nothing half added is
    // left behind.
    EXPECT_EQ(nullptr, FindButton(&shown, "Late"));
}

TEST_F(MenuDialogTest, SectionFrameRunsThroughTheTitleLine)
{
    CKestrelMenu menu(wxID_OK, wxID_CANCEL);
    menu.BeginSection("Control Options");
    menu.AddStaticText("Left:");
    menu.EndSection();
    ASSERT_EQ(1u, menu.mSections.size());
    EXPECT_EQ("Control Options", menu.mSections.front().first);
    menu.SetClientSize(1024, 768);
    // The outer group as the sizers would place it.
    menu.mSections.front().second->SetDimension(wxPoint(100, 200), wxSize(300, 150));

    wxBitmap canvas(1024, 768, 24);
    wxMemoryDC dc(canvas);
    // Grey is neither white nor black to the checks below, so a pixel that was never painted
    // cannot pass as frame or background.
    dc.SetBackground(*wxGREY_BRUSH);
    dc.Clear();
    menu.PaintMenu(dc);
    // Selects the 32-pixel text size again to measure the title, as the expected positions depend
    // on its width tw and height th.
    SetDcFontSize(&dc, 32);
    wxCoord tw = 0, th = 0;
    dc.GetTextExtent("Control Options", &tw, &th);
    dc.SelectObject(wxNullBitmap);
    wxImage image = canvas.ConvertToImage();
    auto white = [&](int x, int y) { return image.GetRed(x, y) > 200 && image.GetBlue(x, y) > 200; };
    auto black = [&](int x, int y) { return image.GetRed(x, y) < 30 && image.GetGreen(x, y) < 30; };

    // Frame at (103, 216), 294 x 131: half of the 32-pixel text height below the section's top.
    EXPECT_TRUE(white(103, 280));
    EXPECT_TRUE(black(102, 280));
    EXPECT_TRUE(black(104, 280));
    // The right edge is at 103 + 294 - 1 = 396 and the bottom at 216 + 131 - 1 = 346. The black
    // pixels beside them show that the line is one pixel wide.
    EXPECT_TRUE(white(396, 280));
    EXPECT_TRUE(black(397, 280));
    EXPECT_TRUE(white(250, 346));
    EXPECT_TRUE(black(250, 347));
    // Both points lie on the top edge just outside the title's box, which covers x 112 up to 124 +
    // tw. The frame must still be drawn there.
    EXPECT_TRUE(white(110, 216));
    EXPECT_TRUE(white(130 + tw, 216));
    EXPECT_TRUE(black(130 + tw, 215));
    // The black box at (112, 200) of (tw + 12) x th blanks the top edge around the title.
    for (int x = 112; x < 118; ++x)
        EXPECT_TRUE(black(x, 216)) << x;
    // The title ends near 118 + tw. Starting at 120 + tw leaves two pixels for a glyph that
    // reaches past its measured width.
    for (int x = 120 + tw; x < 124 + tw; ++x)
        EXPECT_TRUE(black(x, 216)) << x;
    // The title starts at x = 118 on the section's top row.
    int firstWhite = 1024;
    // Looks for the leftmost white pixel of the title. The scan starts right of the frame's side
    // at x 103 and leaves out the piece of its top edge before x 112, which is white too.
    for (int y = 200; y < 200 + th; ++y)
        for (int x = 104; x < 124 + tw; ++x)
            if (white(x, y) && x < firstWhite && !(y >= 216 && x < 112))
                firstWhite = x;
    // The first glyph may begin a little right of its origin, so up to four pixels are allowed.
    EXPECT_GE(firstWhite, 118);
    EXPECT_LE(firstWhite, 122);
}

TEST_F(MenuDialogTest, TabAndArrowsWalkTheButtonsWithRealKeys)
{
    CKestrelMenu menu(wxID_OK, wxID_CANCEL);
    menu.AddButton(10001, "One");
    menu.AddButton(10002, "Two");
    menu.AddButton(10003, "Three");
    std::vector<wxString> visited;
    int result = RunMenu(menu,
        [&](CKestrelMenu&)
        {
            wxUIActionSimulator keyboard;
            wxPoint centre = menu.GetScreenRect().GetPosition() + menu.GetSize() / 2;
            keyboard.MouseMove(centre);
            // Simulated keys go to the window that really has the focus, so the walk needs a known
            // start.
            FindButton(&menu, "One")->SetFocus();
            Pump();
            for (int key : { WXK_TAB, WXK_DOWN, WXK_UP, WXK_LEFT })
            {
                keyboard.Char(key);
                // The key travels through the window system, so its effect on the focus is visible
                // only after events have been processed.
                Pump();
                CKestrelMenuButton* focused = dynamic_cast<CKestrelMenuButton*>(wxWindow::FindFocus());
                visited.push_back(focused ? focused->GetButtonTitle() : wxString("?"));
            }
            keyboard.Char(WXK_TAB, wxMOD_SHIFT);
            Pump();
            // Return ends the menu with the id of the focused button, so the result tells where
            // Shift+Tab went.
            keyboard.Char(WXK_RETURN);
        });
    EXPECT_EQ(std::vector<wxString>({ "Two", "Three", "Two", "One" }), visited);
    // Shift+Tab from the first wraps round to the last.
    EXPECT_EQ(10003, result);
}
} // namespace
