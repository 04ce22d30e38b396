#include "Menus.h"

#include "Game.h"
#include "GamePausedMenu.h"
#include "GameStatisticsMenu.h"
#include "GameRecordings.h"
#include "GameSettingsTrouble.h"
#include "KestrelConfiguration.h"
#include "KestrelEngine.h"
#include "KestrelMenu.h"
#include "Language.h"

namespace
{
// Ids of the main menu's own buttons.
const int kPlayId = 10001;
const int kSettingsId = 10002;
const int kStatisticsId = 10003;

// The index of each entry is the value stored in the settings.
const char* kDifficultyChoices[]
    = { TranslateNoop("Easy"), TranslateNoop("Medium"), TranslateNoop("Hard"), nullptr };
const char* kMusicChoices[] = { TranslateNoop("Off"), TranslateNoop("Once"), TranslateNoop("Loop"), nullptr };
const char* kSpeedChoices[]
    = { TranslateNoop("Slow"), TranslateNoop("Normal"), TranslateNoop("Fast"), nullptr };
const char* kDirectionChoices[] = { TranslateNoop("Normal"), TranslateNoop("Reverse"), nullptr };
const char* kDisplayChoices[] = { TranslateNoop("Full screen"), TranslateNoop("Window"), nullptr };

// Volumes in steps of ten percent: entry i is i * 10 %.
const char* kVolumeChoices[]
    = { "0%", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%", "100%", nullptr };
const char* kSymbolChoices[] = { TranslateNoop("Off"), TranslateNoop("On"), nullptr };
const char* kPreviewChoices[] = { TranslateNoop("Off"), TranslateNoop("On"), nullptr };

// "System" follows the desktop; then every language by its own name, in the order of kGameLanguages.
const char** LanguageChoices()
{
    static const char* choices[kGameLanguageCount + 2] = { TranslateNoop("System") };
    for (int i = 0; i < kGameLanguageCount; ++i)
        choices[i + 1] = kGameLanguages[i].name;
    return choices;
}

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
    menu.AddButton(kPlayId, TranslatedText("Play"));
    menu.AddButton(kSettingsId, TranslatedText("Settings"));
    menu.AddButton(kStatisticsId, TranslatedText("Statistics"));
    menu.AddButton(wxID_EXIT, TranslatedText("Quit"));
    menu.EndGroup();
    menu.EndGroup();
    return menu.ShowModal();
}
} // namespace

void GameRunMenus()
{
    GameOfferInterruptedLevel(GameRunGame);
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
        case kStatisticsId:
            GameRunStatisticsMenu();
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
    int language = config_get_language();
    int preview = config_get_landing_preview();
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
        menu.BeginSection(TranslatedText("Game Options"));
        menu.AddChoice(TranslatedText("Difficulty:"), &difficulty, kDifficultyChoices);
        menu.AddChoice(TranslatedText("Music:"), &music, kMusicChoices);
        menu.AddChoice(TranslatedText("Display:"), &display, kDisplayChoices);
        menu.AddChoice(TranslatedText("Language:"), &language, LanguageChoices());
        wxWindow* languageChoice = menu.GetChildren().GetLast()->GetData();
        menu.EndSection();
        menu.AddStretch(1);
        menu.BeginSection(TranslatedText("Sound and Symbols"));
        menu.AddChoice(TranslatedText("Music volume:"), &musicVolume, kVolumeChoices);
        menu.AddChoice(TranslatedText("Effects volume:"), &effectsVolume, kVolumeChoices);
        menu.AddChoice(TranslatedText("Bubble symbols:"), &symbols, kSymbolChoices);
        menu.EndSection();
        menu.AddStretch(1);
        menu.EndGroup();

        menu.AddSpace(0.03, 0);

        menu.BeginGroup(true, false);
        menu.AddStretch(1);
        menu.BeginSection(TranslatedText("Control Options"));
        menu.BeginGrid(3, 2);
        menu.AddStaticText(TranslatedText("Left:"));
        menu.AddKeySelect(&left);
        menu.AddStaticText(TranslatedText("Right:"));
        menu.AddKeySelect(&right);
        menu.AddStaticText(TranslatedText("Drop:"));
        menu.AddKeySelect(&fire);
        menu.EndGrid();
        menu.AddChoice(TranslatedText("Speed:"), &speed, kSpeedChoices);
        menu.AddChoice(TranslatedText("Direction:"), &direction, kDirectionChoices);
        menu.AddChoice(TranslatedText("Landing preview:"), &preview, kPreviewChoices);
        wxWindow* previewChoice = menu.GetChildren().GetLast()->GetData();
        menu.EndSection();

        menu.AddStretch(1);

        menu.BeginGroup(false, false);
        menu.AddButton(wxID_OK, TranslatedText("OK"));
        menu.AddButton(wxID_CANCEL, TranslatedText("Cancel"));
        // The language and then the landing preview come last in the keys' order, so Tab reaches every
        // other choice as it always has.
        if (wxWindow* cancel = menu.FindWindow(wxID_CANCEL))
        {
            languageChoice->MoveAfterInTabOrder(cancel);
            previewChoice->MoveAfterInTabOrder(languageChoice);
        }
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
        config_set_language(language);
        config_set_landing_preview(preview);
        config_flush();
        // The next screen, the main menu first, speaks the language chosen.
        Language_Apply(language);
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
