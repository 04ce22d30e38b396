/*
 * Runs the pause menu and turns its dialog result into what the caller needs, and applies the
 * sound volumes from the settings. Both forms of GameRunPausedMenu share one builder; passing a
 * star count adds the count line and the Restart button.
 */
#include "GamePausedMenu.h"

#include "KestrelConfiguration.h"
#include "KestrelEngine.h"
#include "KestrelMacSound.h"
#include "KestrelMenu.h"
#include "Language.h"
#include "string/format.h"

void GameApplySoundVolumes()
{
    // Settings are percentages: 50 becomes 0.5.
    KestrelSound_SetMusicVolume(config_get_music_volume() / 100.0);
    KestrelSound_SetEffectsVolume(config_get_effects_volume() / 100.0);
}

// The menu's result: wxID_OK continues, wxID_CANCEL aborts, kPausedRestartId restarts, wxID_EXIT quits.
static int RunPausedMenu(const unsigned* starsLeft)
{
    int result;
    // A new game size builds the menu again.
    do
    {
        CKestrelMenu menu(wxID_OK, wxID_CANCEL);
        // ShowModal returns this id when the menu must be laid out afresh, and the loop then
        // builds a new one.
        menu.mRelayoutResult = kMenuRelayoutId;
        menu.AddBitmap("text_paused", 0.7, 0.12);
        menu.AddSpace(0, 0.01);
        if (starsLeft)
        {
            menu.BeginGroup(false, false);
            menu.AddStretch(1);
            menu.AddStaticText(*starsLeft == 1
                    ? TranslatedText("1 star left")
                    : wxString::FromUTF8(Format(Translate("%1 stars left"), *starsLeft).c_str()));
            menu.AddStretch(1);
            menu.EndGroup();
            menu.AddSpace(0, 0.01);
        }
        menu.BeginGroup(false, false);
        menu.AddStretch(1);
        menu.AddButton(wxID_CANCEL, TranslatedText("Abort"));
        if (starsLeft)
            menu.AddButton(kPausedRestartId, TranslatedText("Restart"));
        menu.AddButton(wxID_OK, TranslatedText("Continue"));
        menu.AddStretch(1);
        menu.EndGroup();
        result = menu.ShowModal();
    } while (result == kMenuRelayoutId);
    // Passed on once the loop is over; callers then see a result other than wxID_OK and treat it
    // as an abort.
    if (result == wxID_EXIT)
        Kestrel_PropogateQuit();
    return result;
}

bool GameRunPausedMenu()
{
    return RunPausedMenu(nullptr) == wxID_OK;
}

int GameRunPausedMenu(unsigned starsLeft)
{
    const int result = RunPausedMenu(&starsLeft);
    if (result == wxID_OK)
        return kPausedContinue;
    // Cancel and quit both end up as kPausedAbort.
    return result == kPausedRestartId ? kPausedRestart : kPausedAbort;
}
