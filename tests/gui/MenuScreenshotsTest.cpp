// The three menus over a canvas of the whole screen: each sits centred and inside the screen. With
// ORBVAULT_SCREENSHOTS set to a folder, each is also saved there as menu-<name>-<width>x<height>.png.
#include "GamePausedMenu.h"
#include "KestrelEngine.h"
#include "KestrelMenu.h"
#include "Menus.h"
#include "support/MenuTestSupport.h"
#include "support/Screenshots.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <wx/display.h>
#include <wx/stattext.h>

namespace
{
class MenuScreenshotsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mScreen = wxDisplay(0u).GetGeometry().GetSize();
        mEngine = std::make_unique<TestEngine>(mScreen.x, mScreen.y);
        mStore = std::make_unique<TestSettingsStore>();
    }
    void TearDown() override
    {
        mStore.reset();
        mEngine.reset();
    }

    // Checks the menu's place on the screen and saves what the player sees. The checks run inside
    // the menu's script, so each test also checks that its menus were looked at.
    void Look(CKestrelMenu& menu, const char* name)
    {
        mLooked.push_back(name);
        // Let the display server map and paint the menu before it is looked at.
        for (int i = 0; i < 40; ++i)
        {
            Pump();
            wxMilliSleep(10);
        }
        // Centred over the game's canvas, which a window manager may frame.
        const wxRect canvas = gEngineData->stage->GetScreenRect();
        const wxRect rect = menu.GetScreenRect();
        EXPECT_GE(rect.x, canvas.x);
        EXPECT_GE(rect.y, canvas.y);
        EXPECT_LE(rect.GetRight(), canvas.GetRight());
        EXPECT_LE(rect.GetBottom(), canvas.GetBottom());
        EXPECT_NEAR(rect.x - canvas.x, canvas.GetRight() - rect.GetRight(), 1);
        EXPECT_NEAR(rect.y - canvas.y, canvas.GetBottom() - rect.GetBottom(), 1);
        for (wxWindow* child : menu.GetChildren())
            EXPECT_TRUE(wxRect(menu.GetClientSize()).Contains(child->GetRect())) << name;

        const std::string shot = wxString::Format("menu-%s-%dx%d", name, mScreen.x, mScreen.y).ToStdString();
        EXPECT_TRUE(SaveScreen(shot)) << shot;
    }

    wxSize mScreen;
    std::vector<std::string> mLooked;
    std::unique_ptr<TestEngine> mEngine;
    std::unique_ptr<TestSettingsStore> mStore;
};

TEST_F(MenuScreenshotsTest, MainMenu)
{
    ScriptMenus({ [this](CKestrelMenu& menu)
        {
            FindButton(&menu, "Play")->SetFocus();
            Look(menu, "main");
            PressKey(FindButton(&menu, "Play"), WXK_ESCAPE);
        } });
    GameRunMenus();
    EXPECT_EQ(std::vector<std::string> { "main" }, mLooked);
}

TEST_F(MenuScreenshotsTest, SettingsMenu)
{
    // Reached from the main menu, as the player does.
    ScriptMenus({ [](CKestrelMenu& menu) { FindButton(&menu, "Settings")->HandleClick(); },
        [this](CKestrelMenu& menu)
        {
            Look(menu, "settings");
            menu.EndModal(wxID_CANCEL);
        },
        [](CKestrelMenu& menu) { menu.EndModal(wxID_CANCEL); } });
    GameRunMenus();
    EXPECT_EQ(std::vector<std::string> { "settings" }, mLooked);
}

TEST_F(MenuScreenshotsTest, PauseMenu)
{
    ScriptMenus({ [this](CKestrelMenu& menu)
        {
            Look(menu, "pause");
            menu.EndModal(wxID_CANCEL);
        } });
    GameRunPausedMenu();
    EXPECT_EQ(std::vector<std::string> { "pause" }, mLooked);
}
} // namespace
