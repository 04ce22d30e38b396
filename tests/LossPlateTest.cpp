// The plate over a lost level: how long it stays and what skips it.
#include "GameLossPlate.h"
#include "KestrelEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Input
{
    unsigned code;
    int key;
};

bool Skips(const std::vector<Input>& inputs)
{
    LossPlateState state {};
    for (const Input& input : inputs)
    {
        int key = input.key;
        LossPlateEventHandler(&state, input.code, &key);
    }
    return state.done;
}
} // namespace

TEST(LossPlate, AKeyOrClickOnThePlateSkipsItButNotOneHeldFromPlay)
{
    const struct
    {
        const char* what;
        std::vector<Input> inputs;
        bool skips;
    } cases[] = {
        { "a key pressed and released", { { kEventKeyDown, 'X' }, { kEventKeyUp, 'X' } }, true },
        { "Escape", { { kEventKeyDown, WXK_ESCAPE }, { kEventKeyUp, WXK_ESCAPE } }, true },
        { "the mouse button clicked", { { kEventMouseDown, 0 }, { kEventMouseUp, 0 } }, true },
        { "the quit command", { { kEventQuit, 0 } }, true },
        { "a turning key held from play, released", { { kEventKeyUp, WXK_RIGHT } }, false },
        { "the mouse button held from play, released", { { kEventMouseUp, 0 } }, false },
        { "a key only pressed", { { kEventKeyDown, ' ' }, { kEventChar, ' ' } }, false },
        { "mouse motion", { { kEventMouseDelta, 0 }, { kEventMouseMove, 0 } }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.skips, Skips(c.inputs)) << c.what;
}

TEST(LossPlate, StaysUpForItsTimeThenEnds)
{
    LossPlateState state {};
    const int frames = static_cast<int>(kLossPlateSeconds * 60);
    for (int i = 0; i < frames - 1; ++i)
    {
        LossPlateRunLogic(state, 1.0 / 60);
        ASSERT_FALSE(state.done) << "frame " << i;
    }
    // A stalled clock or a negative delta does not end it early or make it run backwards.
    LossPlateRunLogic(state, 0);
    LossPlateRunLogic(state, -5);
    EXPECT_FALSE(state.done);
    LossPlateRunLogic(state, 2.0 / 60);
    EXPECT_TRUE(state.done);
}
