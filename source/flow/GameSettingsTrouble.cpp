#include "GameSettingsTrouble.h"

#include "KestrelConfiguration.h"
#include "KestrelEngine.h"
#include "KestrelMenu.h"
#include "Language.h"

namespace
{
// The player is told once; the line on stderr was written when the trouble happened.
bool sShown = false;
} // namespace

void GameShowSettingsTrouble()
{
    const SettingsTrouble trouble = config_trouble_found();
    if (sShown || trouble.kind == SettingsTroubleKind::kNone || Kestrel_WantsQuit())
        return;
    sShown = true;
    GameRunSettingsTroubleMenu(trouble);
}

void GameRunSettingsTroubleMenu(const SettingsTrouble& trouble)
{
    // In the player's language; the line on stderr stays English.
    const std::string sentence = config_trouble_sentence(trouble, Translate);
    int result;
    do
    {
        CKestrelMenu menu(wxID_OK, wxID_OK);
        menu.mRelayoutResult = kMenuRelayoutId;
        menu.AddBitmap("text_settings", 0.75, 0.2);
        menu.AddSpace(0, 0.05);
        menu.AddWrappedText(wxString::FromUTF8(sentence.c_str()), 0.8, 0.35, true);
        menu.AddSpace(0, 0.05);
        menu.BeginGroup(false, false);
        menu.AddStretch(1);
        menu.AddButton(wxID_OK, TranslatedText("OK"));
        menu.AddStretch(1);
        menu.EndGroup();
        result = menu.ShowModal();
    } while (result == kMenuRelayoutId);
    if (result == wxID_EXIT)
        Kestrel_PropogateQuit();
}
