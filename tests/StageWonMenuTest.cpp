// The stage-won screen: the input that ends it.
#include "GameStageWonMenu.h"

#include "KestrelEngine.h"
#include "util/Random.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct Show
{
    Show()
        : holder(new WonStageMenuState())
        , state(*holder)
        , random(99)
    {
    }
    std::unique_ptr<WonStageMenuState> holder;
    WonStageMenuState& state;
    CRandom random;
};
}

TEST(StageWonMenu, EndsOnReleasesAndQuitOnly)
{
    struct Case
    {
        unsigned code;
        int key;
        bool ends;
    } cases[] = {
        { kEventQuit, 0, true },
        { kEventMouseUp, 0, true },
        { kEventKeyUp, 27, true },
        { kEventKeyUp, 13, true },
        { kEventKeyUp, 32, true },
        { kEventKeyUp, 370, true },
        { kEventKeyUp, 316, false },
        { kEventKeyDown, 27, false },
        { kEventKeyDown, 32, false },
        { kEventChar, 13, false },
        { kEventMouseDown, 0, false },
    };
    for (const Case& c : cases)
    {
        Show show;
        int key = c.key;
        CScreenPoint point(5, 5);
        void* payload = (c.code & 0xF00) == 0x200 ? static_cast<void*>(&key)
            : c.code == kEventQuit                ? nullptr
                                                  : static_cast<void*>(&point);
        StageWonMenu::MenuEventHandler(&show.state, c.code, payload);
        EXPECT_EQ(show.state.done, c.ends) << c.code << " " << c.key;
    }
}
