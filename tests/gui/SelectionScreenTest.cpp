// The stage and level selection screens run for real, with scripted keys and mouse.
#include "Game.h"
#include "GameLevelMenu.h"
#include "GameStageMenu.h"
#include "KestrelEngine.h"
#include "support/PlayHarness.h"

#include <gtest/gtest.h>

#include <wx/defs.h>

#include <vector>

using namespace PlayHarness;

namespace
{
// Waits until the screen with this handler is up.
Step Screen(KestrelEventHandler handler)
{
    return [handler] { return gEngineData->handler == handler; };
}

// Waits until the carousel rests on the given entry.
template <typename State> Step RestsOn(unsigned entry)
{
    return [entry]
    {
        // The state is fetched on each call and read as State, so a Screen step for the matching
        // menu goes first. Both fields must agree, so a carousel still on its way does not pass.
        State* s = Current<State>();
        return s->current == entry && s->target == entry;
    };
}

// Lets the given number of clock readings pass.
Step Pause(int readings)
{
    // The lambda's call operator is const, and copies of the step have to share one count, hence
    // the shared pointer. Pause(20) is false 19 times and true on the 20th call; a used step stays
    // true, so each pause needs its own.
    auto left = std::make_shared<int>(readings);
    return [left] { return --*left <= 0; };
}

// Turns an action into a step that is true on its first call. The action is copied, but what it
// captures by reference is not: those variables must live until the menu run has returned.
template <typename Fn> Step Do(Fn fn)
{
    return [fn]
    {
        fn();
        return true;
    };
}

// Compares the first three bytes of each four-byte pixel and ignores the fourth. Pixels are read
// as one unbroken run, which needs rows without padding. A bitmap with no pixels counts as grey.
bool IsGrey(const Bitmap* bitmap)
{
    for (uint32_t i = 0; i < bitmap->width * bitmap->height; ++i)
    {
        const uint8_t* p = bitmap->data + 4 * i;
        if (p[0] != p[1] || p[1] != p[2])
            return false;
    }
    return true;
}

class SelectionScreenTest : public ::testing::Test
{
protected:
    // GoogleTest calls this after a failed or skipped test as well, so neither leftover steps nor
    // a raised quit flag reaches the next test.
    void TearDown() override
    {
        ClearScript();
        ResetQuit();
    }
};

// The zeroed config has has_run_tutorial false and max_level 0. Entry 0 is the tutorial and
// entries 1 to 4 are stages 0 to 3, so only the first two frames keep their colours.
TEST_F(SelectionScreenTest, OnTheFirstRunTheTutorialStandsInFrontAndLockedStagesAreGrey)
{
    GameConfig config {};
    bool continue_enabled = false;
    bool tutorial_has_line = true;
    std::vector<bool> grey;
    SetScript({ Screen(StageMenu::MenuEventHandler), RestsOn<StageMenuState>(0),
        Do(
            [&]
            {
                StageMenuState* s = Current<StageMenuState>();
                continue_enabled = s->continue_enabled;
                tutorial_has_line = s->text_bitmaps[0] != nullptr;
                for (unsigned f = 0; f < 5; ++f)
                    grey.push_back(s->stage_sprite->Get(f, 0) && IsGrey(s->stage_sprite->Get(f, 0)));
                Type(WXK_RETURN);
            }) });
    EXPECT_TRUE(GameRunStageMenu(config));
    EXPECT_TRUE(ScriptDone());
    EXPECT_TRUE(continue_enabled);
    EXPECT_FALSE(tutorial_has_line);
    EXPECT_EQ(grey, (std::vector<bool> { false, false, true, true, true }));
    EXPECT_TRUE(config.play_tutorial);
    EXPECT_EQ(config.stage, 0u);
}

// With ten levels to a stage, max_level 25 opens stage 2, which starts at level 20, but not stage
// 3, which starts at 30. Behind the tutorial these are entries 3 and 4, so the last Return yields
// stage 2.
TEST_F(SelectionScreenTest, StagesCanBeContinuedOnlyOnceTheirPredecessorIsDone)
{
    GameConfig config {};
    config.has_run_tutorial = true;
    config.stage = 0;
    config.max_level = 25;
    std::vector<bool> enabled(6);
    // The entry is copied into the inner lambda because the parameter is gone by the time the step
    // runs; enabled is a local of the test and outlives it.
    auto record = [&](unsigned entry)
    { return Do([&, entry] { enabled[entry] = Current<StageMenuState>()->continue_enabled; }); };
    // After a key that should do nothing, Pause comes before RestsOn, which could otherwise hold
    // at once, before a wrong slide had begun. That Return did nothing on locked entry 4 shows in
    // the screen still taking Left and resting on entry 3.
    SetScript({ Screen(StageMenu::MenuEventHandler), RestsOn<StageMenuState>(1), record(1),
        Do([] { Type(WXK_LEFT); }), RestsOn<StageMenuState>(0), record(0),
        // Left at the tutorial does nothing.
        Do([] { Type(WXK_LEFT); }), Pause(20), RestsOn<StageMenuState>(0), Do([] { Type(WXK_RIGHT); }),
        RestsOn<StageMenuState>(1), Do([] { Type(WXK_RIGHT); }), RestsOn<StageMenuState>(2), record(2),
        Do([] { Type(WXK_RIGHT); }), RestsOn<StageMenuState>(3), record(3), Do([] { Type(WXK_RIGHT); }),
        RestsOn<StageMenuState>(4), record(4),
        // After the last stage comes the daily level, always open; Right there does nothing, and
        // Return on a locked stage does nothing either.
        Do([] { Type(WXK_RIGHT); }), RestsOn<StageMenuState>(5), record(5), Do([] { Type(WXK_RIGHT); }),
        Pause(20), RestsOn<StageMenuState>(5), Do([] { Type(WXK_LEFT); }), RestsOn<StageMenuState>(4),
        Do([] { Type(WXK_RETURN); }), Pause(20), Do([] { Type(WXK_LEFT); }), RestsOn<StageMenuState>(3),
        Do([] { Type(WXK_RETURN); }) });
    EXPECT_TRUE(GameRunStageMenu(config));
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(enabled, (std::vector<bool> { true, true, true, true, false, true }));
    EXPECT_EQ(config.stage, 2u);
    EXPECT_FALSE(config.play_tutorial);
    EXPECT_FALSE(config.play_daily);
}

TEST_F(SelectionScreenTest, TheDailyEntryOpensTodaysLevelAndLeavesTheStageAlone)
{
    GameConfig config {};
    config.has_run_tutorial = true;
    config.stage = 1;
    config.max_level = 12;
    bool dated = false;
    bool has_line = false;
    // Stage 1 opens the screen on entry 2. The second Right follows without a wait for the
    // carousel, yet the next rest is expected on 3: two quick presses move it by one entry.
    SetScript({ Screen(StageMenu::MenuEventHandler), RestsOn<StageMenuState>(2), Do([] { Type(WXK_RIGHT); }),
        Do([] { Type(WXK_RIGHT); }), RestsOn<StageMenuState>(3), Do([] { Type(WXK_RIGHT); }),
        RestsOn<StageMenuState>(4), Do([] { Type(WXK_RIGHT); }), RestsOn<StageMenuState>(5),
        Do(
            [&]
            {
                StageMenuState* s = Current<StageMenuState>();
                dated = s->daily_bitmap != nullptr && s->stage_textures[kStageMenuDailyEntry] != nullptr;
                has_line = s->text_bitmaps[kStageMenuDailyEntry] != nullptr;
                Type(WXK_RETURN);
            }) });
    EXPECT_TRUE(GameRunStageMenu(config));
    EXPECT_TRUE(ScriptDone());
    EXPECT_TRUE(dated);
    EXPECT_TRUE(has_line);
    EXPECT_TRUE(config.play_daily);
    EXPECT_FALSE(config.play_tutorial);
    EXPECT_EQ(config.stage, 1u);

    // Back from the daily level, its card is in front again; Escape leaves it chosen.
    SetScript(
        { Screen(StageMenu::MenuEventHandler), RestsOn<StageMenuState>(5), Do([] { Type(WXK_ESCAPE); }) });
    // The same config goes in again. Its stage 1 alone would put entry 2 in front; play_daily is
    // what brings up entry 5.
    EXPECT_FALSE(GameRunStageMenu(config));
    EXPECT_TRUE(ScriptDone());
    EXPECT_TRUE(config.play_daily);
}

// Zero seconds stands for not won today, and the streak is shown even then. 125 seconds become
// 2:05, with padded seconds; a streak of 1 takes the singular, 0 the plural.
TEST(StageMenuText, TheDailyLine)
{
    EXPECT_EQ(StageMenuDailyText(0, 0), "Not won yet today - Streak: 0 days");
    EXPECT_EQ(StageMenuDailyText(0, 1), "Not won yet today - Streak: 1 day");
    EXPECT_EQ(StageMenuDailyText(125, 4), "Won today in 2:05 - Streak: 4 days");
}

TEST_F(SelectionScreenTest, ButtonsSitBelowTheCarouselInTheCentredSquare)
{
    struct Expected
    {
        int left, top, right, bottom, key;
    };
    // Left arrow, right arrow, Continue, Abort, worked out by hand for the common screen sizes.
    struct Layout
    {
        int width, height;
        Expected buttons[4];
    };
    // At width 1024 the outer edges 319 and 705 add up to 1024, so the row is centred. Arrows are
    // 38 pixels square, the other buttons 152 wide, four times as much. The keys are wxWidgets
    // codes: 314 and 316 for Left and Right, 13 for Return, 27 for Escape.
    const Layout layouts[] = {
        { 1024, 768,
            { { 319, 98, 357, 136, 314 }, { 667, 98, 705, 136, 316 }, { 515, 53, 667, 91, 13 },
                { 357, 53, 509, 91, 27 } } },
        { 1280, 1024,
            { { 380, 132, 431, 183, 314 }, { 849, 132, 900, 183, 316 }, { 645, 71, 849, 122, 13 },
                { 431, 71, 635, 122, 27 } } },
        { 1920, 1080,
            { { 685, 140, 739, 194, 314 }, { 1181, 140, 1235, 194, 316 }, { 965, 75, 1181, 129, 13 },
                { 739, 75, 955, 129, 27 } } },
    };
    const CScreenSize size = KestrelEngine_GetSize();
    const Layout* layout = nullptr;
    for (const Layout& l : layouts)
        if (l.width == size.width && l.height == size.height)
            layout = &l;
    if (!layout)
        GTEST_SKIP() << "no figures for a " << size.width << " x " << size.height << " canvas";
    const Expected* expected = layout->buttons;
    auto check = [&](const auto& buttons)
    {
        // This order has to match the rows of the table: left arrow, right arrow, Continue, Abort.
        const std::remove_reference_t<decltype(buttons.left_arrow)>* list[4]
            = { &buttons.left_arrow, &buttons.right_arrow, &buttons.continue_button, &buttons.abort_button };
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(list[i]->rect.left, expected[i].left) << i;
            EXPECT_EQ(list[i]->rect.top, expected[i].top) << i;
            EXPECT_EQ(list[i]->rect.right, expected[i].right) << i;
            EXPECT_EQ(list[i]->rect.bottom, expected[i].bottom) << i;
            EXPECT_EQ(list[i]->key, expected[i].key) << i;
        }
    };

    GameConfig config {};
    SetScript({ Screen(StageMenu::MenuEventHandler),
        Do(
            [&]
            {
                check(Current<StageMenuState>()->display.buttons);
                Type(WXK_ESCAPE);
            }) });
    EXPECT_FALSE(GameRunStageMenu(config));
    SetScript({ Screen(LevelMenu::MenuEventHandler),
        Do(
            [&]
            {
                check(Current<LevelMenuState>()->display.buttons);
                Type(WXK_ESCAPE);
            }) });
    EXPECT_FALSE(GameRunLevelMenu(config));
    EXPECT_TRUE(ScriptDone());
}

TEST_F(SelectionScreenTest, AClickActsOnlyWhenReleasedOnThePressedButton)
{
    GameConfig config {};
    config.has_run_tutorial = true;
    bool done_after_drag_off = true;
    bool pressed_while_on = false;
    int x = 0, y = 0; // the middle of "Continue"
    SetScript({ Screen(StageMenu::MenuEventHandler), RestsOn<StageMenuState>(1),
        Do(
            [&]
            {
                // At 1024 x 768 the middle is x = (515 + 667) / 2 = 591 and y = (53 + 91) / 2 =
                // 72. The point (100, 100) is off the buttons in each layout listed above.
                const CScreenRect& r = Current<StageMenuState>()->display.buttons.continue_button.rect;
                x = (r.left + r.right) / 2;
                y = (r.top + r.bottom) / 2;
                SendMouse(kEventMouseDown, x, y);
                pressed_while_on = Current<StageMenuState>()->display.buttons.continue_button.pressed;
                SendMouse(kEventMouseMove, 100, 100);
                SendMouse(kEventMouseUp, 100, 100);
            }),
        Pause(10),
        Do(
            [&]
            {
                // The pause before this gives a wrongly accepted click time to show. In the second
                // try the pointer leaves the button but returns before the release, and that does
                // count as a click.
                done_after_drag_off = Current<StageMenuState>()->done;
                SendMouse(kEventMouseDown, x, y);
                SendMouse(kEventMouseMove, 100, 100);
                SendMouse(kEventMouseMove, x + 5, y);
                SendMouse(kEventMouseUp, x + 5, y);
            }) });
    EXPECT_TRUE(GameRunStageMenu(config));
    EXPECT_TRUE(ScriptDone());
    EXPECT_TRUE(pressed_while_on);
    EXPECT_FALSE(done_after_drag_off);
    EXPECT_EQ(config.stage, 0u);
}

// Send gives the two halves of a keystroke apart. A lone release, as from a key pressed on an
// earlier screen, must not confirm; press and release of the keypad's Enter must, like Return.
TEST_F(SelectionScreenTest, ReturnActsOnlyOnAReleaseAfterAPressSeenByTheScreen)
{
    GameConfig config {};
    config.has_run_tutorial = true;
    bool done_after_release_only = true;
    SetScript({ Screen(StageMenu::MenuEventHandler), RestsOn<StageMenuState>(1),
        Do([] { Send(kEventKeyUp, WXK_RETURN); }), Pause(10),
        Do([&] { done_after_release_only = Current<StageMenuState>()->done; }),
        Do([] { Send(kEventKeyDown, WXK_NUMPAD_ENTER); }), Pause(4),
        Do([] { Send(kEventKeyUp, WXK_NUMPAD_ENTER); }) });
    EXPECT_TRUE(GameRunStageMenu(config));
    EXPECT_FALSE(done_after_release_only);
}

TEST_F(SelectionScreenTest, TheQuitCommandAbortsAndSetsTheQuitFlag)
{
    GameConfig config {};
    config.has_run_tutorial = true;
    config.stage = 2;
    SetScript({ Screen(StageMenu::MenuEventHandler), Do([] { Send(kEventQuit, 0); }) });
    EXPECT_FALSE(GameRunStageMenu(config));
    EXPECT_TRUE(Kestrel_WantsQuit());
    EXPECT_EQ(config.stage, 2u) << "the entry in front is written back";

    // The first run left the flag set; without this reset the second check of it would hold
    // whatever the level screen did.
    ResetQuit();
    SetScript({ Screen(LevelMenu::MenuEventHandler), Do([] { Send(kEventQuit, 0); }) });
    config.level = 7;
    config.max_level = 30;
    EXPECT_FALSE(GameRunLevelMenu(config));
    EXPECT_TRUE(Kestrel_WantsQuit());
    EXPECT_EQ(config.level, 7u);
}

// With max_level 3, levels 0 to 2 are won and level 3 is next, so Continue works for 0 to 3. Only
// level 3, open but not yet won, lacks a line; level 1 has one despite its score of 0.
TEST_F(SelectionScreenTest, LevelsCanBePlayedWhenWonOrNextAndAbortKeepsTheLevelInFront)
{
    // The other 37 scores are zero. The config only points at this array, so it has to outlive the
    // menu run.
    int32_t scores[40] = { 75, 0, 600 };
    GameConfig config {};
    config.stage = 0;
    config.level = 0;
    config.max_level = 3;
    config.high_scores = scores;
    std::vector<bool> enabled(10);
    std::vector<bool> has_line(10);
    std::vector<Step> steps = { Screen(LevelMenu::MenuEventHandler),
        Do(
            [&]
            {
                LevelMenuState* s = Current<LevelMenuState>();
                for (unsigned i = 0; i < 10; ++i)
                    has_line[i] = s->text_bitmaps[i] != nullptr;
            }) };
    for (unsigned level = 0; level < 10; ++level)
    {
        steps.push_back(RestsOn<LevelMenuState>(level));
        // The level is copied because the loop variable has moved on before any step runs.
        steps.push_back(Do(
            [&, level]
            {
                enabled[level] = Current<LevelMenuState>()->continue_enabled;
                Type(WXK_RIGHT);
            }));
    }
    // Right at the tenth level does nothing; Return on a locked level neither.
    steps.push_back(Pause(20));
    steps.push_back(RestsOn<LevelMenuState>(9));
    steps.push_back(Do([] { Type(WXK_RETURN); }));
    steps.push_back(Pause(10));
    steps.push_back(Do([] { Type(WXK_ESCAPE); }));
    SetScript({});
    for (const Step& step : steps)
        AppendStep(step);

    EXPECT_FALSE(GameRunLevelMenu(config));
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(
        enabled, (std::vector<bool> { true, true, true, true, false, false, false, false, false, false }));
    EXPECT_EQ(has_line, (std::vector<bool> { true, true, true, false, true, true, true, true, true, true }));
    // Level 9 is locked, yet Escape still writes it back as the level in front.
    EXPECT_EQ(config.level, 9u);
}
}
