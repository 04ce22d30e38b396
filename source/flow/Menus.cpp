#include "Menus.h"

#include "Game.h"
#include "GamePausedMenu.h"
#include "GameSettingsTrouble.h"
#include "KestrelConfiguration.h"
#include "KestrelEngine.h"
#include "KestrelMenu.h"

namespace
{
// Ids of the main menu's own buttons.
const int kPlayId = 10001;
const int kSettingsId = 10002;

// The index of each entry is the value stored in the settings.
const char* kDifficultyChoices[] = { "Easy", "Medium", "Hard", nullptr };
const char* kMusicChoices[] = { "Off", "Once", "Loop", nullptr };
const char* kSpeedChoices[] = { "Slow", "Normal", "Fast", nullptr };
const char* kDirectionChoices[] = { "Normal", "Reverse", nullptr };
const char* kDisplayChoices[] = { "Full screen", "Window", nullptr };

// Volumes in steps of ten percent: entry i is i * 10 %.
const char* kVolumeChoices[]
    = { "0%", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%", "100%", nullptr };
const char* kSymbolChoices[] = { "Off", "On", nullptr };

// The volume setting's entry in kVolumeChoices: the nearest step.
int VolumeChoice(int percent)
{
    return percent < 0 ? 0 : percent > 100 ? 10 : (percent + 5) / 10;
}

int RunMainMenu()
{
    CKestrelMenu menu(wxID_OK, wxID_CANCEL);
    // Ended by a new game size, it is shown again like any other result and built for that size.
    menu.mRelayoutResult = kMenuRelayoutId;
    menu.AddBitmap("text_orbvault", 0.75, 0.2);
    menu.AddSpace(0, 0.05);
    menu.BeginGroup(false, false);
    menu.AddBitmap("about", 0.4, 0.6);
    menu.AddSpace(0.05, 0);
    menu.BeginGroup(true, false);
    // The stretch pushes the buttons to the bottom of the column, level with the picture's foot.
    menu.AddStretch(1);
    menu.AddButton(kPlayId, "Play");
    menu.AddButton(kSettingsId, "Settings");
    menu.AddButton(wxID_EXIT, "Quit");
    menu.EndGroup();
    menu.EndGroup();
    return menu.ShowModal();
}
} // namespace

void GameRunMenus()
{
    while (!Kestrel_WantsQuit())
    {
        // Trouble with the settings file is told before the menu, once, as soon as it happened.
        GameShowSettingsTrouble();
        if (Kestrel_WantsQuit())
            return;
        switch (RunMainMenu())
        {
        case wxID_EXIT:
        case wxID_CANCEL:
            return;
        case kPlayId:
            GameRunGame();
            break;
        case kSettingsId:
            GameRunSettingsMenu();
            break;
        default:
            // Return on the dialog itself chose nothing: show the menu again.
            break;
        }
    }
}

void GameRunSettingsMenu()
{
    // The menu edits copies; they are stored only when the player confirms.
    int difficulty = config_get_player_difficulty();
    int music = config_get_music_control();
    int speed = config_get_control_speed();
    int direction = config_get_control_direction();
    int left = config_get_control_left();
    int right = config_get_control_right();
    int fire = config_get_control_fire();
    int musicVolume = VolumeChoice(config_get_music_volume());
    int effectsVolume = VolumeChoice(config_get_effects_volume());
    int symbols = config_get_bubble_symbols();
    int displayBefore = KestrelEngine_IsWindowed() ? 1 : 0;
    int display = displayBefore;

    int result;
    // A new game size builds the menu again, with the values edited so far.
    do
    {
        const int displayNow = KestrelEngine_IsWindowed() ? 1 : 0;
        if (displayNow != displayBefore)
            display = displayBefore = displayNow;
        CKestrelMenu menu(wxID_OK, wxID_CANCEL);
        menu.mRelayoutResult = kMenuRelayoutId;
        menu.AddBitmap("text_settings", 0.75, 0.2);
        menu.AddSpace(0, 0.05);
        menu.BeginGroup(false, false);

        // With the sound and symbol options there is no room for the picture: the options stand in two
        // columns, the game's on the left, the controls and the buttons on the right.
        menu.BeginGroup(true, false);
        menu.AddStretch(1);
        menu.BeginSection("Game Options");
        menu.AddChoice("Difficulty:", &difficulty, kDifficultyChoices);
        menu.AddChoice("Music:", &music, kMusicChoices);
        menu.AddChoice("Display:", &display, kDisplayChoices);
        menu.EndSection();
        menu.AddStretch(1);
        menu.BeginSection("Sound and Symbols");
        menu.AddChoice("Music volume:", &musicVolume, kVolumeChoices);
        menu.AddChoice("Effects volume:", &effectsVolume, kVolumeChoices);
        menu.AddChoice("Bubble symbols:", &symbols, kSymbolChoices);
        menu.EndSection();
        menu.AddStretch(1);
        menu.EndGroup();

        menu.AddSpace(0.03, 0);

        menu.BeginGroup(true, false);
        menu.AddStretch(1);
        menu.BeginSection("Control Options");
        menu.BeginGrid(3, 2);
        menu.AddStaticText("Left:");
        menu.AddKeySelect(&left);
        menu.AddStaticText("Right:");
        menu.AddKeySelect(&right);
        menu.AddStaticText("Drop:");
        menu.AddKeySelect(&fire);
        menu.EndGrid();
        menu.AddChoice("Speed:", &speed, kSpeedChoices);
        menu.AddChoice("Direction:", &direction, kDirectionChoices);
        menu.EndSection();

        menu.AddStretch(1);

        menu.BeginGroup(false, false);
        menu.AddButton(wxID_OK, "OK");
        menu.AddButton(wxID_CANCEL, "Cancel");
        menu.EndGroup();
        menu.EndGroup();
        menu.EndGroup();
        result = menu.ShowModal();
    } while (result == kMenuRelayoutId);

    switch (result)
    {
    case wxID_OK:
        config_set_player_difficulty(difficulty);
        config_set_music_control(music);
        config_set_control_speed(speed);
        config_set_control_direction(direction);
        config_set_control_left(left);
        config_set_control_right(right);
        config_set_control_fire(fire);
        config_set_music_volume(musicVolume * 10);
        config_set_effects_volume(effectsVolume * 10);
        config_set_bubble_symbols(symbols);
        config_flush();
        GameApplySoundVolumes();
        // F11 may have switched while the menu was up; only the player's own change here counts.
        if (display != displayBefore)
            KestrelEngine_SetWindowed(display == 1);
        break;
    case wxID_EXIT:
        Kestrel_PropogateQuit();
        break;
    default:
        break;
    }
}
