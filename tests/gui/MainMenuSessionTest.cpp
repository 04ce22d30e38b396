// The main menu with a real game session behind Play, on the running engine.
#include "KestrelEngine.h"
#include "KestrelMenu.h"
#include "Menus.h"
#include "support/PlayHarness.h"

#include <gtest/gtest.h>
#include <vector>
#include <wx/timer.h>

namespace
{
// Ends every menu that comes up with the next of its results (the last one repeats), counting them.
class MenuPlayer : public wxTimer
{
public:
    explicit MenuPlayer(std::vector<int> results)
        : mResults(results)
    {
        Start(20);
    }
    void Notify() override
    {
        CKestrelMenu* menu = gEngineData ? gEngineData->dialog : nullptr;
        if (!menu || !menu->IsModal() || menu == mLastMenu)
            return;
        mLastMenu = menu;
        int result = mResults[std::min(mShown, static_cast<int>(mResults.size()) - 1)];
        ++mShown;
        menu->EndModal(result);
    }
    std::vector<int> mResults;
    CKestrelMenu* mLastMenu = nullptr;
    int mShown = 0;
};

TEST(MainMenuSessionTest, QuitDuringASessionEndsTheMenuLoopToo)
{
    PlayHarness::ResetQuit();
    // The quit command reaches the stage screen that Play opens: sent once that screen's handler is in
    // place, as a clock reading can come before it (between the menu and the screen).
    PlayHarness::SetScript({ []
        {
            if (PlayHarness::CurrentData() == nullptr || (gEngineData && gEngineData->dialog))
                return false;
            PlayHarness::Send(kEventQuit, 0);
            return true;
        } });
    MenuPlayer player({ 10001, wxID_CANCEL });
    GameRunMenus();
    EXPECT_TRUE(Kestrel_WantsQuit());
    EXPECT_EQ(1, player.mShown);
    EXPECT_TRUE(PlayHarness::ScriptDone());
    PlayHarness::ResetQuit();
}
} // namespace
