// The game's menus: the main menu loop, the settings menu and what it stores, the pause menu.
#include "Menus.h"
#include "Game.h"
#include "GameLogic.h"
#include "GamePausedMenu.h"
#include "KestrelConfiguration.h"
#include "KestrelEngine.h"
#include "KestrelMenu.h"
#include "support/MenuTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <wx/time.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

namespace
{
// Drives the game's menus through scripts and checks what each one leaves behind. A test hands its
// scripts to ScriptMenus, then calls the game's own blocking entry point, such as
// GameRunSettingsMenu; the scripts run while the menus are up and have to end them, or the call
// does not come back. Results are then read from the config getters, the settings store and the
// quit flag. These are shared state, so tests that loop over cases put back what the next case
// relies on. Some tests call the controls directly, others send real key presses.
class MenusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The engine is made before the store, and TearDown releases them in the opposite order.
        // Tests rely on both being there, since they reach the engine through gEngineData and the
        // store through mStore.
        mEngine = std::make_unique<TestEngine>(1024, 768);
        mStore = std::make_unique<TestSettingsStore>();
    }
    void TearDown() override
    {
        mStore.reset();
        mEngine.reset();
    }

    std::unique_ptr<TestEngine> mEngine;
    std::unique_ptr<TestSettingsStore> mStore;
};

// The settings menu's choices in the order they are made.
enum
{
    // The values are positions among the menu's choice controls and are passed to Choice as
    // indexes, so a row added in the middle of the menu shifts all the later ones. Key buttons are
    // counted separately, from 0.
    kDifficultyChoice,
    kMusicChoice,
    kDisplayChoice,
    kMusicVolumeChoice,
    kEffectsVolumeChoice,
    kSymbolsChoice,
    kSpeedChoice,
    kDirectionChoice,
    kLanguageChoice,
    kPreviewChoice,
};

// The index counts only controls of the choice type, which is why Choice and KeyButton can both
// start at 0 in the same menu. Callers use the result without checking it.
CKestrelMenuChoice* Choice(CKestrelMenu& menu, int index)
{
    return FindChild<CKestrelMenuChoice>(&menu, index);
}

CKestrelMenuKeyButton* KeyButton(CKestrelMenu& menu, int index)
{
    return FindChild<CKestrelMenuKeyButton>(&menu, index);
}

// ASSERT_NE returns from this function alone, so after a missing button the test is marked as
// failed but the calling script carries on with its next line. The assertion also needs the
// function to return void.
void Click(CKestrelMenu& menu, const char* title)
{
    CKestrelMenuButton* button = FindButton(&menu, title);
    ASSERT_NE(nullptr, button) << title;
    button->HandleClick();
}

// Changes every value of the settings menu: difficulty Hard, music Off, music volume 70 %, effects volume
// 90 %, bubble symbols On, keys A, D and Return, speed Fast, direction Reverse, landing preview On.
void EditEverything(CKestrelMenu& menu)
{
    // Each step is relative to the value shown, so the results hold only from the default
    // settings: one Right takes the difficulty from 1 to 2. The display and language rows are left
    // as they are.
    SendChar(Choice(menu, kPreviewChoice), WXK_RIGHT);
    SendChar(Choice(menu, kDifficultyChoice), WXK_RIGHT);
    // Music starts at 2, so two steps to the left are needed to reach 0, which is Off.
    SendChar(Choice(menu, kMusicChoice), WXK_LEFT);
    SendChar(Choice(menu, kMusicChoice), WXK_LEFT);
    // One step is 10 %, so three of them take the volume from 100 to 70.
    for (int i = 0; i < 3; ++i)
        SendChar(Choice(menu, kMusicVolumeChoice), WXK_LEFT);
    // Up lowers the value just as Left does: one press takes 100 to 90.
    SendChar(Choice(menu, kEffectsVolumeChoice), WXK_UP);
    SendChar(Choice(menu, kSymbolsChoice), WXK_RIGHT);
    // The keys go to the Left, Right and Drop buttons in that order and are stored as their
    // character codes: 65, 68 and 83.
    const int keys[] = { 'A', 'D', 'S' };
    for (int i = 0; i < 3; ++i)
    {
        // The click arms the button, and the key pressed after it becomes the new binding. Without
        // the click the key would not be taken as a binding.
        KeyButton(menu, i)->HandleClick();
        PressKey(KeyButton(menu, i), keys[i]);
    }
    SendChar(Choice(menu, kSpeedChoice), WXK_RIGHT);
    SendChar(Choice(menu, kDirectionChoice), WXK_RIGHT);
}

// One expected setting, with its value as the text the store gives back. The part of the key after
// the last slash is also the name searched for in the settings file.
struct Stored
{
    const char* key;
    const char* value;
};

// Serves two tests: it is what OK must write from an untouched menu, and its keys are the ones
// that must still be empty after the menu is left in another way. The key bindings are wxWidgets
// key codes: 314 is the left arrow, 316 the right arrow and 32 the space bar.
const Stored kDefaultsWritten[] = {
    { "/Player/Difficulty", "1" },
    { "/Player/Music", "2" },
    { "/Control/Speed", "1" },
    { "/Control/Direction", "0" },
    { "/Control/Left", "314" },
    { "/Control/Right", "316" },
    { "/Control/Fire", "32" },
    { "/Options/MusicVolume", "100" },
    { "/Options/EffectsVolume", "100" },
    { "/Options/BubbleSymbols", "0" },
    { "/Options/LandingPreview", "0" },
};

TEST_F(MenusTest, SettingsMenuShowsTheStoredValues)
{
    config_set_music_control(5);
    config_set_effects_volume(64); // off the steps: shown as the nearest
    std::vector<wxString> titles;
    int focusId = 0;
    ScriptMenus({ [&](CKestrelMenu& menu)
        {
            // Reads the first eight rows, difficulty to direction; with the three key buttons that
            // makes the eleven titles expected below. The titles have to be collected here, while
            // the menu still exists.
            for (int i = kDifficultyChoice; i <= kDirectionChoice; ++i)
                titles.push_back(Choice(menu, i)->GetButtonTitle());
            for (int i = 0; i < 3; ++i)
                titles.push_back(KeyButton(menu, i)->GetButtonTitle());
            // 0 stands for no focused window, which keeps the comparison with wxID_OK valid when
            // nothing has the focus.
            focusId = wxWindow::FindFocus() ? wxWindow::FindFocus()->GetId() : 0;
            Click(menu, "OK");
        } });
    GameRunSettingsMenu();
    // A stored music value beyond the list shows its first entry, and is stored as that.
    EXPECT_EQ(std::vector<wxString>({ "Medium", "Off", "Full screen", "100%", "60%", "Off", "Normal",
                  "Normal", "Left", "Right", "Space" }),
        titles);
    EXPECT_EQ(wxID_OK, focusId);
    EXPECT_EQ("0", mStore->Read("/Player/Music"));
    EXPECT_EQ(0, config_get_music_control());
    // OK writes the value the row shows, not the one it was given, so 64 becomes 60 although
    // nobody touched the row.
    EXPECT_EQ("60", mStore->Read("/Options/EffectsVolume"));
}

TEST_F(MenusTest, SettingsOkStoresEveryValueAndFlushes)
{
    struct Case
    {
        const char* name;
        MenuScript script;
        // Only the keys listed are checked, so a case can name just the settings that matter to
        // it.
        std::vector<Stored> stored;
    };
    const Case cases[] = {
        { "OK without changes rewrites the old values", [](CKestrelMenu& menu) { Click(menu, "OK"); },
            { std::begin(kDefaultsWritten), std::end(kDefaultsWritten) } },
        { "OK after edits stores them",
            [](CKestrelMenu& menu)
            {
                EditEverything(menu);
                Click(menu, "OK");
            },
            { { "/Player/Difficulty", "2" }, { "/Player/Music", "0" }, { "/Control/Speed", "2" },
                { "/Control/Direction", "1" }, { "/Control/Left", "65" }, { "/Control/Right", "68" },
                { "/Control/Fire", "83" }, { "/Options/MusicVolume", "70" },
                { "/Options/EffectsVolume", "90" }, { "/Options/BubbleSymbols", "1" },
                { "/Options/LandingPreview", "1" } } },
        { "Return reaching the dialog confirms like OK",
            [](CKestrelMenu& menu)
            {
                SendChar(Choice(menu, kDifficultyChoice), WXK_LEFT);
                // The key goes to the dialog itself, not to its OK button, so this covers the
                // dialog's own handling of Return.
                SendChar(&menu, WXK_RETURN);
            },
            { { "/Player/Difficulty", "0" }, { "/Player/Music", "2" }, { "/Control/Fire", "32" } } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The new store is constructed before the assignment destroys the old one, so the two
        // exist together for a moment. The assertion after it makes sure that no value from the
        // previous case is left to satisfy the checks.
        mStore = std::make_unique<TestSettingsStore>();
        ASSERT_EQ("", mStore->Read("/Player/Difficulty"));
        ScriptMenus({ c.script });
        GameRunSettingsMenu();
        // Read alone could be answered from memory; the file's text shows that OK also wrote the
        // values out. For "/Player/Difficulty" and "2" the search is for "Difficulty=2", without
        // the group. It matches a longer number as well, so the exact value is checked by Read.
        std::string file = mStore->FileContents();
        for (const Stored& s : c.stored)
        {
            EXPECT_EQ(s.value, mStore->Read(s.key)) << s.key;
            std::string name = std::string(s.key).substr(std::string(s.key).rfind('/') + 1);
            EXPECT_NE(std::string::npos, file.find(name + "=" + s.value)) << name << " not flushed";
        }
        EXPECT_FALSE(Kestrel_WantsQuit());
    }
}

TEST_F(MenusTest, TheDisplayRowSwitchesBetweenFullScreenAndAWindowOnOk)
{
    struct Case
    {
        int key;
        int result;
        bool windowed;
    };
    // Cancel changes nothing; OK switches at once and stores the choice; back again to full screen.
    const Case cases[]
        = { { WXK_RIGHT, wxID_CANCEL, false }, { WXK_RIGHT, wxID_OK, true }, { WXK_LEFT, wxID_OK, false } };
    // The cases build on each other and their order matters: the store and the window mode are
    // kept between them. The third case steps Left from the window mode that the second one
    // stored.
    for (const Case& c : cases)
    {
        ScriptMenus({ [&](CKestrelMenu& menu)
            {
                SendChar(Choice(menu, kDisplayChoice), c.key);
                Click(menu, c.result == wxID_OK ? "OK" : "Cancel");
            } });
        GameRunSettingsMenu();
        // The engine's real state and the stored setting are compared separately, since one could
        // change without the other.
        EXPECT_EQ(c.windowed, KestrelEngine_IsWindowed()) << c.key << " " << c.result;
        EXPECT_EQ(c.windowed, config_get_windowed() == 1);
        if (c.result == wxID_OK)
        {
            EXPECT_EQ(c.windowed ? "1" : "0", mStore->Read("/Options/Windowed"));
        }
    }
    EXPECT_FALSE(Kestrel_WantsQuit());
}

TEST_F(MenusTest, SettingsLeftWithoutOkStoreNothing)
{
    struct Case
    {
        const char* name;
        MenuScript script;
        bool quits;
    };
    const Case cases[] = {
        { "Cancel",
            [](CKestrelMenu& menu)
            {
                EditEverything(menu);
                Click(menu, "Cancel");
            },
            false },
        { "Escape",
            [](CKestrelMenu& menu)
            {
                EditEverything(menu);
                // Escape is pressed on a row, not on the dialog, so it has to work from wherever
                // the focus is.
                PressKey(Choice(menu, kDifficultyChoice), WXK_ESCAPE);
            },
            false },
        { "a close request",
            [](CKestrelMenu& menu)
            {
                EditEverything(menu);
                menu.Close();
            },
            true },
        { "the quit command",
            [](CKestrelMenu& menu)
            {
                EditEverything(menu);
                // The command is sent to the game's main frame while the settings menu is up, and
                // it must still end that menu and ask the game to quit.
                wxCommandEvent quit(wxEVT_MENU, wxID_EXIT);
                gEngineData->frame->GetEventHandler()->ProcessEvent(quit);
            },
            true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The last two cases leave the quit flag set. It is cleared so that each case's check sees
        // only what its own script caused.
        gEngineData->quit = false;
        mStore = std::make_unique<TestSettingsStore>();
        ScriptMenus({ c.script });
        GameRunSettingsMenu();
        for (const Stored& s : kDefaultsWritten)
            EXPECT_EQ("", mStore->Read(s.key)) << s.key;
        // The values in memory must be the defaults too, 1 for the difficulty and 32 for the Drop
        // key, so the edits stay inside the menu until OK.
        EXPECT_EQ(1, config_get_player_difficulty());
        EXPECT_EQ(32, config_get_control_fire());
        EXPECT_EQ(c.quits, Kestrel_WantsQuit());
    }
}

TEST_F(MenusTest, SettingsAreEditableWithTheKeyboardAlone)
{
    // Real key presses through the display server: from OK back to the controls and home again.
    ScriptMenus({ [](CKestrelMenu& menu)
        {
            wxUIActionSimulator keyboard;
            keyboard.MouseMove(menu.GetScreenRect().GetPosition() + menu.GetSize() / 2);
            Pump();
            // Pumping after each key lets the menu handle it before the next one is sent; every
            // Tab depends on where the one before it left the focus.
            auto press = [&](int key, int modifiers = 0)
            {
                keyboard.Char(key, modifiers);
                Pump();
            };
            press(WXK_TAB, wxMOD_SHIFT); // Direction
            press(WXK_RIGHT); // Reverse
            press(WXK_TAB, wxMOD_SHIFT); // Speed
            press(WXK_LEFT); // Slow
            press(WXK_TAB, wxMOD_SHIFT); // Drop key
            press(WXK_RETURN); // armed
            // The armed button takes this key as its binding, after which Tab moves the focus
            // again. X is stored as its code, 88.
            press('X');
            press(WXK_TAB); // Speed
            press(WXK_TAB); // Direction
            press(WXK_TAB); // OK
            press(WXK_RETURN);
        } });
    GameRunSettingsMenu();
    EXPECT_EQ(1, config_get_control_direction());
    EXPECT_EQ(0, config_get_control_speed());
    EXPECT_EQ('X', config_get_control_fire());
    EXPECT_EQ(314, config_get_control_left());
    EXPECT_EQ("88", mStore->Read("/Control/Fire"));
}

// The landing preview is the last stop of Tab, after the language: every other path is as it was.
TEST_F(MenusTest, TheLandingPreviewComesLastInTheKeysOrder)
{
    ScriptMenus({ [](CKestrelMenu& menu)
        {
            EXPECT_EQ(FindButton(&menu, "OK"), wxWindow::FindFocus());
            wxUIActionSimulator keyboard;
            keyboard.MouseMove(menu.GetScreenRect().GetPosition() + menu.GetSize() / 2);
            Pump();
            auto press = [&](int key, int modifiers = 0)
            {
                keyboard.Char(key, modifiers);
                Pump();
            };
            press(WXK_TAB); // Cancel
            press(WXK_TAB); // Language
            press(WXK_TAB); // Landing preview
            EXPECT_EQ(Choice(menu, kPreviewChoice), wxWindow::FindFocus());
            press(WXK_RIGHT); // On
            // Tab wraps from the last stop to the first. The two Shift+Tab presses further down go
            // back over the same edge: first to the landing preview, then to the language.
            press(WXK_TAB); // round to the difficulty
            EXPECT_EQ(Choice(menu, kDifficultyChoice), wxWindow::FindFocus());
            press(WXK_TAB, wxMOD_SHIFT);
            press(WXK_TAB, wxMOD_SHIFT); // Language
            press(WXK_TAB, wxMOD_SHIFT); // Cancel
            press(WXK_TAB, wxMOD_SHIFT); // OK
            press(WXK_RETURN);
        } });
    GameRunSettingsMenu();
    EXPECT_EQ(1, config_get_landing_preview());
    EXPECT_EQ("1", mStore->Read("/Options/LandingPreview"));
    // The language and the difficulty are the rows next to the preview in Tab order. Their
    // unchanged values show that the Right key reached the preview alone.
    EXPECT_EQ(0, config_get_language());
    EXPECT_EQ(1, config_get_player_difficulty());
}

// A key another action has is swapped with it, and both buttons show their new keys at once; the keys
// the game keeps for itself are never taken.
TEST_F(MenusTest, AKeyAnotherActionUsesIsSwappedWithIt)
{
    struct Case
    {
        const char* name;
        int button; // 0 Left, 1 Right, 2 Drop
        int key;
        int left, right, fire; // stored after OK
        const char* titles[3]; // shown right after the key
    };
    // In the first case Drop is given the left arrow, which Left holds, so Left receives Drop's
    // old key: 314, 316, 32 becomes 32, 316, 314. In the last three cases the bindings must come
    // out as they went in.
    const Case cases[] = {
        { "Drop takes Left's key", 2, WXK_LEFT, ' ', WXK_RIGHT, WXK_LEFT, { "Space", "Right", "Left" } },
        { "Left takes Right's key", 0, WXK_RIGHT, WXK_RIGHT, WXK_LEFT, ' ', { "Right", "Left", "Space" } },
        { "a free key changes only its own", 1, 'K', WXK_LEFT, 'K', ' ', { "Left", "K", "Space" } },
        { "its own key again changes nothing", 0, WXK_LEFT, WXK_LEFT, WXK_RIGHT, ' ',
            { "Left", "Right", "Space" } },
        { "F11 is the window's", 0, WXK_F11, WXK_LEFT, WXK_RIGHT, ' ', { "Left", "Right", "Space" } },
        { "keypad Enter confirms", 2, WXK_NUMPAD_ENTER, WXK_LEFT, WXK_RIGHT, ' ',
            { "Left", "Right", "Space" } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mStore = std::make_unique<TestSettingsStore>();
        // The bindings are set outright so that every case starts from Left, Right and Space,
        // whatever the previous one stored.
        config_set_control_left(WXK_LEFT);
        config_set_control_right(WXK_RIGHT);
        config_set_control_fire(' ');
        std::vector<wxString> titles;
        ScriptMenus({ [&](CKestrelMenu& menu)
            {
                KeyButton(menu, c.button)->HandleClick();
                PressKey(KeyButton(menu, c.button), c.key);
                // The titles are read before OK, which proves that the swap shows in the menu at
                // once and not only in the stored values.
                for (int i = 0; i < 3; ++i)
                    titles.push_back(KeyButton(menu, i)->GetButtonTitle());
                Click(menu, "OK");
            } });
        GameRunSettingsMenu();
        // Stops here if the script did not collect all three titles, since the loop below indexes
        // the vector without a check.
        ASSERT_EQ(3u, titles.size());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c.titles[i], titles[i]) << i;
        EXPECT_EQ(c.left, config_get_control_left());
        EXPECT_EQ(c.right, config_get_control_right());
        EXPECT_EQ(c.fire, config_get_control_fire());
        EXPECT_EQ(std::to_string(c.fire), mStore->Read("/Control/Fire"));
    }
}

TEST_F(MenusTest, PauseMenuContinuesOnlyOnItsAffirmativeId)
{
    struct Case
    {
        const char* name;
        MenuScript script;
        bool continues;
        bool quits;
    };
    const Case cases[] = {
        { "Return right away continues", [](CKestrelMenu&) { PressKey(wxWindow::FindFocus(), WXK_RETURN); },
            true, false },
        { "Continue", [](CKestrelMenu& menu) { Click(menu, "Continue"); }, true, false },
        { "Abort", [](CKestrelMenu& menu) { Click(menu, "Abort"); }, false, false },
        { "Escape", [](CKestrelMenu&) { PressKey(wxWindow::FindFocus(), WXK_ESCAPE); }, false, false },
        { "a close request", [](CKestrelMenu& menu) { menu.Close(); }, false, true },
        { "the quit command",
            [](CKestrelMenu& menu)
            {
                wxCommandEvent quit(wxEVT_MENU, wxID_EXIT);
                // Here the quit command goes to the menu itself, whereas the settings test sends
                // it to the main frame.
                menu.GetEventHandler()->ProcessEvent(quit);
            },
            false, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gEngineData->quit = false;
        int focusId = 0;
        ScriptMenus({ [&](CKestrelMenu& menu)
            {
                // The focus is noted before the script runs, because the script ends the menu. The
                // two cases that press a key on the focused window also depend on a control having
                // the focus from the start.
                focusId = wxWindow::FindFocus() ? wxWindow::FindFocus()->GetId() : 0;
                c.script(menu);
            } });
        EXPECT_EQ(c.continues, GameRunPausedMenu());
        EXPECT_EQ(c.quits, Kestrel_WantsQuit());
        EXPECT_EQ(wxID_OK, focusId);
    }
}

// The level's own input handler, counting the Escape releases that reach it.
struct CountedLevel
{
    std::unique_ptr<GameState> state { new GameState() };
    int escapeReleases = 0;
};

// Counts, then passes every event on to the real handler, so the level behaves as it does in play.
// The payload is read as a key code only once the event is known to be a key release.
void CountedLevelHandler(void* data, unsigned code, void* payload)
{
    CountedLevel& level = *static_cast<CountedLevel*>(data);
    if (code == kEventKeyUp && *static_cast<const int*>(payload) == WXK_ESCAPE)
        ++level.escapeReleases;
    GameEventHandler(level.state.get(), code, payload);
}

TEST_F(MenusTest, FirstKeyInThePauseMenuCountsWhateverOpenedIt)
{
    // Real keys through the display server, as a player types them: the pause menu opens on the release of
    // Escape (or on the quit command), and the key that ends it comes up after the menu is gone.
    struct Case
    {
        const char* name;
        int openKey;
        int openModifiers;
        int keyInMenu;
        bool continues;
    };
    const Case cases[] = {
        { "Escape opens, Escape aborts", WXK_ESCAPE, 0, WXK_ESCAPE, false },
        { "Escape opens, Return continues", WXK_ESCAPE, 0, WXK_RETURN, true },
        { "Ctrl+Q opens, Escape aborts", 'Q', wxMOD_CONTROL, WXK_ESCAPE, false },
    };
    wxUIActionSimulator().MouseMove(wxPoint(512, 600));
    Pump();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CountedLevel level;
        // The count of scripted menus goes on from case to case, so each case compares against its
        // own starting value.
        const int scriptedBefore = MenusScripted();
        // No pumping inside the script: the menu's own loop receives the key, as it does in play.
        ScriptMenus({ [&](CKestrelMenu&) { wxUIActionSimulator().Char(c.keyInMenu); } });
        gEngineData->stage->SetFocus();
        Pump();
        // The handler keeps a pointer to the local level, so it has to be popped before the level
        // goes out of scope at the end of the loop body.
        KestrelEngine_PushEventHandler(CountedLevelHandler, &level);
        wxUIActionSimulator().Char(c.openKey, c.openModifiers);
        // The level's loop, run on for a while after the menu so that any late release arrives.
        wxLongLong menuSeenAt = 0;
        // Runs for at most 5 seconds, so a menu that never opens fails the checks instead of
        // hanging. Once the menu has been seen, the loop goes on for another 500 ms: seen at 200
        // ms, it ends shortly after 700.
        for (wxLongLong start = wxGetLocalTimeMillis(); wxGetLocalTimeMillis() - start < 5000;)
        {
            KestrelEngine_Idle();
            if (menuSeenAt == 0 && MenusScripted() > scriptedBefore)
                menuSeenAt = wxGetLocalTimeMillis();
            if (menuSeenAt != 0 && wxGetLocalTimeMillis() - menuSeenAt > 500)
                break;
            wxMilliSleep(5);
        }
        KestrelEngine_PopEventHandler();
        EXPECT_EQ(1, MenusScripted() - scriptedBefore);
        EXPECT_EQ(c.continues ? 0u : 5u, level.state->state);
        // Only the release that opens the menu may reach the level. When Escape both opens and
        // aborts, the count is 1, not 2; when Ctrl+Q opens the menu and Escape aborts, it is 0.
        EXPECT_EQ(c.openKey == WXK_ESCAPE ? 1 : 0, level.escapeReleases);
    }
}

TEST_F(MenusTest, MainMenuLoopsUntilThePlayerLeaves)
{
    struct Case
    {
        const char* name;
        // One script for each menu expected, in the order they come up, counting the main menu
        // again whenever it returns.
        std::vector<MenuScript> menus;
        // Closing the main menu ends the loop without a quit request, while closing the settings
        // or the statistics sets one, and the loop must then not show the main menu again.
        bool quits;
    };
    MenuScript escape = [](CKestrelMenu& menu) { PressKey(FindButton(&menu, "Play"), WXK_ESCAPE); };
    MenuScript settings = [](CKestrelMenu& menu) { Click(menu, "Settings"); };
    const Case cases[] = {
        { "Escape ends it", { escape }, false },
        { "Quit ends it", { [](CKestrelMenu& menu) { Click(menu, "Quit"); } }, false },
        { "a close request ends it", { [](CKestrelMenu& menu) { menu.Close(); } }, false },
        { "Return on the dialog shows it again",
            { [](CKestrelMenu& menu) { SendChar(&menu, WXK_RETURN); }, escape }, false },
        { "the settings menu returns to it",
            { settings, [](CKestrelMenu& menu) { Click(menu, "Cancel"); }, escape }, false },
        { "quitting in the settings menu ends it too", { settings, [](CKestrelMenu& menu) { menu.Close(); } },
            true },
        { "the statistics return to it",
            { [](CKestrelMenu& menu) { Click(menu, "Statistics"); },
                [](CKestrelMenu& menu) { Click(menu, "OK"); }, escape },
            false },
        { "quitting in the statistics ends it too",
            { [](CKestrelMenu& menu) { Click(menu, "Statistics"); },
                [](CKestrelMenu& menu) { menu.Close(); } },
            true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gEngineData->quit = false;
        ScriptMenus(c.menus);
        int before = MenusScripted();
        GameRunMenus();
        // Catches a loop that stops early as well as one that goes round too often. The settings
        // case, for example, must show exactly three menus: main, settings, main.
        EXPECT_EQ(static_cast<int>(c.menus.size()), MenusScripted() - before);
        EXPECT_EQ(c.quits, Kestrel_WantsQuit());
    }
}

// Real key presses through the display server, pressed as soon as each menu is up, the pointer left alone.
void PressReally(CKestrelMenu&, std::initializer_list<int> keys)
{
    wxUIActionSimulator keyboard;
    for (int key : keys)
    {
        keyboard.Char(key);
        Pump();
    }
}

TEST_F(MenusTest, MainMenuWorksWithTheKeyboardFromTheStart)
{
    // The pointer rests where the menu will come up, as it does after the agreement dialog.
    wxUIActionSimulator().MouseMove(wxPoint(700, 600));
    Pump();
    auto focusedTitle = []
    {
        // The cast gives null both when nothing has the focus and when something other than a menu
        // button has it; both are reported as "none".
        CKestrelMenuButton* focused = dynamic_cast<CKestrelMenuButton*>(wxWindow::FindFocus());
        return focused ? focused->GetButtonTitle() : wxString("none");
    };
    wxString first, second;
    ScriptMenus({ [&](CKestrelMenu& menu)
        {
            first = focusedTitle();
            PressReally(menu, { WXK_DOWN });
            second = focusedTitle();
            // Open the settings; should Down have failed, leave rather than start a session.
            PressReally(menu, { second == "Settings" ? WXK_RETURN : WXK_ESCAPE });
        },
        [](CKestrelMenu& menu) { PressReally(menu, { WXK_ESCAPE }); },
        [](CKestrelMenu& menu) { PressReally(menu, { WXK_ESCAPE }); } });
    GameRunMenus();
    EXPECT_EQ("Play", first);
    EXPECT_EQ("Settings", second);
    // The three menus are the main menu, the settings and the main menu again. Had Down failed,
    // Escape would have ended the loop after the first.
    EXPECT_EQ(3, MenusScripted());
}

TEST_F(MenusTest, AMenuUpWhenTheGameChangesSizeIsBuiltAgainForIt)
{
    // The settings menu, edited, then the window made smaller under it: it comes back built for the new
    // size with the edits still there, and OK stores them.
    const CScreenSize before = KestrelEngine_GetMenuSize();
    int tallBefore = 0, tallAfter = 0;
    wxString difficultyShown;
    // The first script does not end its menu: the resize does that, and the second script is given
    // the menu built in its place. Controls found in the first script must not be used in the
    // second.
    ScriptMenus({ [&](CKestrelMenu& menu)
        {
            tallBefore = menu.GetSize().GetHeight();
            SendChar(Choice(menu, kDifficultyChoice), WXK_RIGHT);
            gEngineData->frame->SetSize(0, 0, 800, 500);
            gEngineData->stage->SetSize(0, 0, 800, 500);
            Pump();
        },
        [&](CKestrelMenu& menu)
        {
            tallAfter = menu.GetSize().GetHeight();
            difficultyShown = Choice(menu, kDifficultyChoice)->GetButtonTitle();
            Click(menu, "OK");
        } });
    GameRunSettingsMenu();
    EXPECT_EQ(500, KestrelEngine_GetMenuSize().height);
    EXPECT_LE(tallAfter, 500) << "built again for the smaller size";
    // Both heights start at 0, so this also fails if neither script ran.
    EXPECT_LT(tallAfter, tallBefore);
    EXPECT_EQ("Hard", difficultyShown);
    EXPECT_EQ(2, config_get_player_difficulty());
    EXPECT_FALSE(Kestrel_WantsQuit());
    // Puts back the size noted at the start, for the frame and the stage alike, as both were
    // changed.
    gEngineData->frame->SetSize(0, 0, before.width, before.height);
    gEngineData->stage->SetSize(0, 0, before.width, before.height);
    Pump();
}

TEST_F(MenusTest, MainMenuIsNotShownOnceQuitIsRequested)
{
    Kestrel_PropogateQuit();
    GameRunMenus();
    // Reads the count itself, not a difference, so it has to be 0 when the test starts. No script
    // is set, because no menu may come up.
    EXPECT_EQ(0, MenusScripted());
}
} // namespace
