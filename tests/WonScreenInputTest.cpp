// What ends the level-won and the stage-won screen: the same input for both.
#include "WonScreenInput.h"
#include "GameLevelWonMenu.h"
#include "GameStageWonMenu.h"
#include "KestrelEngine.h"

#include <gtest/gtest.h>

#include <memory>

TEST(WonScreenInput, BothScreensEndOnReleasesAndQuitOnly)
{
    struct Case
    {
        unsigned code;
        int key;
        bool ends;
    } cases[] = {
        { kEventQuit, 0, true },
        { kEventMouseUp, 0, true },
        { kEventKeyUp, WXK_ESCAPE, true },
        { kEventKeyUp, WXK_RETURN, true },
        { kEventKeyUp, WXK_SPACE, true },
        { kEventKeyUp, WXK_NUMPAD_ENTER, true },
        // Other keys, the turning keys held from the level among them, do not skip the screen.
        { kEventKeyUp, 'A', false },
        { kEventKeyUp, WXK_LEFT, false },
        { kEventKeyUp, WXK_RIGHT, false },
        // Presses only: the screen ends on the release that follows.
        { kEventKeyDown, WXK_ESCAPE, false },
        { kEventKeyDown, WXK_RETURN, false },
        { kEventKeyDown, WXK_SPACE, false },
        { kEventChar, WXK_RETURN, false },
        { kEventChar, WXK_SPACE, false },
        { kEventMouseDown, 0, false },
        { kEventMouseMove, 0, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.key);
        int key = c.key;
        CScreenPoint point(10, 10);
        void* payload = (c.code & 0xF00) == 0x200 ? static_cast<void*>(&key)
            : c.code == kEventQuit                ? nullptr
                                                  : static_cast<void*>(&point);
        EXPECT_EQ(WonScreenEndsOn(c.code, payload), c.ends);
        std::unique_ptr<WonLevelMenuState> level(new WonLevelMenuState());
        LevelWonMenu::MenuEventHandler(level.get(), c.code, payload);
        EXPECT_EQ(level->done, c.ends) << "level won";
        std::unique_ptr<WonStageMenuState> stage(new WonStageMenuState());
        StageWonMenu::MenuEventHandler(stage.get(), c.code, payload);
        EXPECT_EQ(stage->done, c.ends) << "stage won";
    }
}
