#include "GamePausedMenu.h"

#include "KestrelConfiguration.h"
#include "KestrelEngine.h"
#include "KestrelMacSound.h"
#include "KestrelMenu.h"
#include "Language.h"

void GameApplySoundVolumes()
{
    KestrelSound_SetMusicVolume(config_get_music_volume() / 100.0);
    KestrelSound_SetEffectsVolume(config_get_effects_volume() / 100.0);
}

bool GameRunPausedMenu()
{
    int result;
    // A new game size builds the menu again.
    do
    {
        CKestrelMenu menu(wxID_OK, wxID_CANCEL);
        menu.mRelayoutResult = kMenuRelayoutId;
        menu.AddBitmap("text_paused", 0.7, 0.12);
        menu.AddSpace(0, 0.01);
        menu.BeginGroup(false, false);
        menu.AddStretch(1);
        menu.AddButton(wxID_CANCEL, TranslatedText("Abort"));
        menu.AddButton(wxID_OK, TranslatedText("Continue"));
        menu.AddStretch(1);
        menu.EndGroup();
        result = menu.ShowModal();
    } while (result == kMenuRelayoutId);
    if (result == wxID_EXIT)
        Kestrel_PropogateQuit();
    return result == wxID_OK;
}
