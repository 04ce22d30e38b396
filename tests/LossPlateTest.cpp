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

LossPlateState RunPlate(const std::vector<Input>& inputs)
{
    LossPlateState state {};
    for (const Input& input : inputs)
    {
        int key = input.key;
        LossPlateEventHandler(&state, input.code, &key);
    }
    return state;
}
} // namespace

// R or a click ends the plate asking for the same board again; any other key only skips it.
TEST(LossPlate, AKeyOrClickOnThePlateSkipsItButNotOneHeldFromPlay)
{
    const struct
    {
        const char* what;
        std::vector<Input> inputs;
        bool skips;
        bool retries;
    } cases[] = {
        { "a key pressed and released", { { kEventKeyDown, 'X' }, { kEventKeyUp, 'X' } }, true, false },
        { "Escape", { { kEventKeyDown, WXK_ESCAPE }, { kEventKeyUp, WXK_ESCAPE } }, true, false },
        { "the mouse button clicked", { { kEventMouseDown, 0 }, { kEventMouseUp, 0 } }, true, true },
        { "R pressed and released", { { kEventKeyDown, 'R' }, { kEventKeyUp, 'R' } }, true, true },
        { "R pressed, another key released first", { { kEventKeyDown, 'R' }, { kEventKeyUp, 'X' } }, true,
            false },
        { "R held from play, released after another key's press",
            { { kEventKeyDown, 'X' }, { kEventKeyUp, 'R' } }, true, false },
        { "the quit command", { { kEventQuit, 0 } }, true, false },
        { "a turning key held from play, released", { { kEventKeyUp, WXK_RIGHT } }, false, false },
        { "R held from play, released", { { kEventKeyUp, 'R' } }, false, false },
        { "the mouse button held from play, released", { { kEventMouseUp, 0 } }, false, false },
        { "a key only pressed", { { kEventKeyDown, ' ' }, { kEventChar, ' ' } }, false, false },
        { "mouse motion", { { kEventMouseDelta, 0 }, { kEventMouseMove, 0 } }, false, false },
    };
    for (const auto& c : cases)
    {
        const LossPlateState state = RunPlate(c.inputs);
        EXPECT_EQ(c.skips, state.done) << c.what;
        EXPECT_EQ(c.retries, state.retry) << c.what;
    }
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
