// Every text of every screen fits in every language, on a 1024 x 768 and on a 640 x 480 game: the
// carousels' buttons and lines, the tutorial's plates, the loss plate's hint, the menus (main, settings,
// pause, statistics, the resume offer, the settings trouble) and the display dialog. Each text is measured
// through the layout code its screen draws it with, against the box it is drawn in: a line may shrink,
// as the screens' rule allows, but not below what reads on the screen; a wrapped text wraps at spaces
// and stays inside its box; a menu stays on the screen with every control whole.
#include "DailyLevel.h"
#include "Game.h"
#include "GameLevelMenu.h"
#include "GameLossPlate.h"
#include "GamePausedMenu.h"
#include "GameRecordings.h"
#include "GameSettingsTrouble.h"
#include "GameStageMenu.h"
#include "GameStatisticsMenu.h"
#include "GameTutorial.h"
#include "KestrelConfiguration.h"
#include "KestrelDisplay.h"
#include "KestrelEngine.h"
#include "KestrelMenu.h"
#include "KestrelUtilityText.h"
#include "Language.h"
#include "Menus.h"
#include "PlayRecord.h"
#include "support/MenuTestSupport.h"
#include "ui/MultiLineSizedText.h"
#include "ui/Utilities.h"
#include "utility.h"

#include <gtest/gtest.h>

#include <wx/wx.h>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/generic/stattextg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
struct GameSize
{
    int width, height;
};
const GameSize kSizes[] = { { 1024, 768 }, { 640, 480 } };
void PrintTo(const GameSize& size, std::ostream* out)
{
    *out << size.width << " x " << size.height;
}

// A line or a title drawn smaller than this many pixels high on the screen no longer reads.
const double kLegibleGlyphPixels = 8;
// A menu button's title may shrink to this share of the size its button gives it, no further.
const double kMenuTitleShrink = 0.6;

std::string Str(const wxString& text)
{
    return std::string(text.utf8_str());
}

// The message ids of the catalogue template whose references include the source file, unescaped.
std::vector<std::string> CatalogueTexts(const std::string& source)
{
    std::vector<std::string> texts;
    std::ifstream in(ORBVAULT_PO_DIR "/orbvault.pot");
    std::string line;
    bool wanted = false, inId = false;
    std::string id;
    auto finish = [&]
    {
        if (wanted && !id.empty())
            texts.push_back(id);
        wanted = inId = false;
        id.clear();
    };
    auto unquote = [](const std::string& quoted)
    {
        std::string out;
        const size_t first = quoted.find('"'), last = quoted.rfind('"');
        for (size_t i = first + 1; i < last; ++i)
        {
            if (quoted[i] == '\\' && i + 1 < last)
            {
                const char c = quoted[++i];
                out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
            }
            else
                out += quoted[i];
        }
        return out;
    };
    while (std::getline(in, line))
    {
        if (line.rfind("#:", 0) == 0)
        {
            if (inId)
                finish();
            if (line.find(" " + source + ":") != std::string::npos)
                wanted = true;
        }
        else if (line.rfind("msgid ", 0) == 0)
        {
            inId = true;
            id = unquote(line);
        }
        else if (inId && !line.empty() && line[0] == '"')
            id += unquote(line);
        else if (line.rfind("msgstr", 0) == 0)
        {
            if (inId)
                finish();
        }
        else if (line.empty())
            finish();
    }
    finish();
    return texts;
}

// Every %1 to %9 of the text replaced by the filler.
std::string Fill(std::string text, const std::string& filler)
{
    for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at))
    {
        if (at + 1 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9')
        {
            text.replace(at, 2, filler);
            at += filler.size();
        }
        else
            ++at;
    }
    return text;
}

// The words of the text, as spaces and line breaks separate them.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// A wrapped text stays inside its box and breaks only between words: every word that fits the box's
// width (measured with the text's font) stands whole on a line; a longer one (a path) wraps.
void ExpectWrapsWhole(const std::string& text, const std::vector<wxString>& lines, int textWidth,
    int textHeight, int boxWidth, int boxHeight, const std::function<int(const wxString&)>& measure)
{
    EXPECT_LE(textHeight, boxHeight) << lines.size() << " lines do not fit: " << text;
    EXPECT_LE(textWidth, boxWidth) << text;
    std::vector<std::string> onLines;
    for (const wxString& line : lines)
        for (const std::string& word : Words(Str(line)))
            onLines.push_back(word);
    for (const std::string& word : Words(text))
        if (measure(wxString::FromUTF8(word.c_str())) <= boxWidth)
        {
            EXPECT_NE(std::find(onLines.begin(), onLines.end(), word), onLines.end())
                << "\"" << word << "\" is broken across lines: " << text;
        }
}

// The width of a text in the font of that pixel height, as the pictures with text measure it.
std::function<int(const wxString&)> MeasureAt(int pixelHeight)
{
    return [pixelHeight](const wxString& text)
    {
        wxBitmap scratch(8, 8, 24);
        wxMemoryDC dc(scratch);
        SetDcFontSize(&dc, pixelHeight);
        return dc.GetTextExtent(text).GetWidth();
    };
}

// The longest key name of the language in force: what a plate naming the player's keys may hold.
std::string LongestKeyName()
{
    std::string longest;
    for (const KeyCodeName& entry : kKeyCodeNames)
    {
        const std::string name = Str(GetKeyCodeName(entry.code));
        if (wxString::FromUTF8(name.c_str()).length() > wxString::FromUTF8(longest.c_str()).length())
            longest = name;
    }
    return longest;
}

class LanguageFit : public ::testing::TestWithParam<std::tuple<int, GameSize>>
{
protected:
    void SetUp() override
    {
        Language_SetLocaleFolder(ORBVAULT_LOCALE_DIR);
        Language_Apply(std::get<0>(GetParam()));
        mSize = std::get<1>(GetParam());
        mEngine = std::make_unique<TestEngine>(mSize.width, mSize.height);
        mStore = std::make_unique<TestSettingsStore>();
    }
    void TearDown() override
    {
        mStore.reset();
        mEngine.reset();
        Language_Apply(1);
    }

    // The shorter side of the game and the carousels' unit, as the screens compute them.
    int Short() const { return std::min(mSize.width, mSize.height); }
    int Unit() const { return Short() / 20; }

    // A one-line picture fits its box, and its glyphs, drawn over screenHeight pixels for the picture's
    // pictureHeight, stand at least kLegibleGlyphPixels high.
    void ExpectLineFits(const PictureTextFit& fit, const std::string& text, double pictureHeight,
        double screenHeight, const char* where)
    {
        EXPECT_LE(fit.textWidth, fit.boxWidth) << where << ": " << text;
        EXPECT_LE(fit.textHeight, fit.boxHeight) << where << ": " << text;
        const double shown = fit.textHeight * screenHeight / pictureHeight;
        EXPECT_GE(shown, kLegibleGlyphPixels)
            << where << " shrinks to " << shown << " pixels (" << fit.shrink << "): " << text;
    }

    // Every control of the menu stands whole inside it, and the menu inside the game: titles of buttons,
    // every entry of a choice, every key name of a key button, texts, wrapped texts and section titles.
    void ExpectMenuFits(CKestrelMenu& menu, const char* name)
    {
        SCOPED_TRACE(name);
        Pump();
        const wxSize outer = menu.GetSize();
        EXPECT_LE(outer.x, mSize.width) << "the menu is wider than the game";
        EXPECT_LE(outer.y, mSize.height) << "the menu is taller than the game";
        const wxRect client(menu.GetClientSize());
        int controls = 0;
        for (wxWindow* child : menu.GetChildren())
        {
            if (!child->IsShown())
                continue;
            ++controls;
            EXPECT_TRUE(client.Contains(child->GetRect())) << Str(child->GetLabel());
            if (CKestrelMenuButton* button = dynamic_cast<CKestrelMenuButton*>(child))
                ExpectTitlesFit(*button);
            else if (CMultiLineSizedText* wrapped = dynamic_cast<CMultiLineSizedText*>(child))
            {
                wxClientDC dc(wrapped);
                dc.SetFont(wrapped->GetFont());
                const wxSize box = wrapped->GetSize();
                const WrappedTextLayout layout = LayoutWrappedText(dc, wrapped->mText, 0, box.x, box.y);
                ExpectWrapsWhole(Str(wrapped->mText), { layout.lines.begin(), layout.lines.end() },
                    layout.widest, int(layout.lines.size()) * layout.lineHeight, box.x, box.y,
                    [&dc](const wxString& word) { return dc.GetTextExtent(word).GetWidth(); });
            }
            else if (dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxGenericStaticText*>(child))
            {
                // A label squeezed below its text's size is cut at its end. (The toolkit measures a label
                // shown a pixel wider than when it was laid out; that pixel is its glyphs' side bearing.)
                const wxSize best = child->GetBestSize();
                EXPECT_GE(child->GetSize().x + 1, best.x) << Str(child->GetLabel());
                EXPECT_GE(child->GetSize().y + 1, best.y) << Str(child->GetLabel());
            }
        }
        EXPECT_GT(controls, 0);
        // A section's title sits in a gap of the frame's top edge, which must end before its corner.
        wxClientDC dc(&menu);
        SetDcFontSize(&dc, mSize.height / 24);
        for (const auto& section : menu.mSections)
        {
            const int titleWidth = dc.GetTextExtent(section.first).GetWidth();
            EXPECT_LE(12 + titleWidth + 12, section.second->GetSize().x - 3 - 6) << Str(section.first);
        }
    }

    void ExpectTitlesFit(CKestrelMenuButton& button)
    {
        std::vector<wxString> titles { button.GetButtonTitle() };
        if (CKestrelMenuChoice* choice = dynamic_cast<CKestrelMenuChoice*>(&button))
            for (int i = 0; choice->mChoices[i]; ++i)
                titles.push_back(TranslatedText(choice->mChoices[i]));
        if (dynamic_cast<CKestrelMenuKeyButton*>(&button))
        {
            titles.push_back(TranslatedText("Press Key..."));
            for (const KeyCodeName& entry : kKeyCodeNames)
                titles.push_back(GetKeyCodeName(entry.code));
        }
        const wxSize size = button.GetClientSize();
        wxClientDC dc(&button);
        for (const wxString& title : titles)
            for (bool pressed : { false, true })
            {
                const CenteredTextLayout layout = button.LayoutTitle(dc, title, pressed);
                EXPECT_GE(layout.left, 0) << Str(title);
                EXPECT_LE(layout.left + layout.width, size.x) << Str(title);
                EXPECT_LE(layout.top + layout.height, size.y) << Str(title);
                EXPECT_GE(layout.points, kMenuTitleShrink * layout.chosenPoints)
                    << Str(title) << " shrinks from " << layout.chosenPoints << " to " << layout.points
                    << " points";
            }
    }

    GameSize mSize {};
    std::unique_ptr<TestEngine> mEngine;
    std::unique_ptr<TestSettingsStore> mStore;
};

TEST_P(LanguageFit, CarouselButtonsAndLines)
{
    const int u = Unit();
    // The buttons' 256 x 64 pictures are drawn 4u wide, the watch button 3u; the lines' 512 x 32 ones
    // over 2 x 41u / 10.
    for (const char* label : { "Continue", "Abort" })
        ExpectLineFits(FitButtonLabel(Translate(label)), Translate(label), 64, u, "carousel button");
    ExpectLineFits(FitButtonLabel(Translate("Watch best run")), Translate("Watch best run"), 64, 3.0 * u / 4,
        "watch button");

    std::vector<std::string> lines;
    for (unsigned stage = 0; stage < 4; ++stage)
        for (unsigned max_level : { 0u, 9u, 40u })
            lines.push_back(StageMenuProgressText(stage, max_level));
    for (uint32_t best : { 0u, 3599u })
        for (uint32_t streak : { 1u, 2u, 365u })
            lines.push_back(StageMenuDailyText(best, streak));
    const int32_t times[10] = { 0, 59, 3599, 6000, 0, 0, 0, 0, 0, 0 };
    for (unsigned level = 0; level < 10; ++level)
        lines.push_back(LevelMenuProgressText(0, level, 4, times));
    const double lineHeight = 2 * (41 * u / 10) * 32 / 512.0;
    for (const std::string& line : lines)
        if (!line.empty())
            ExpectLineFits(FitTextLine(line.c_str(), 512, 32), line, 64, lineHeight, "carousel line");
    // The calendar leaf of the daily card.
    const std::string date = DailyDateText(DailyToday());
    const PictureTextFit leaf = FitPictureText("daily", date.c_str(), 0.555, 0.585, 0.4, 0.3, 17);
    ExpectWrapsWhole(
        date, leaf.lines, leaf.textWidth, leaf.textHeight, leaf.boxWidth, leaf.boxHeight, MeasureAt(17));
}

TEST_P(LanguageFit, TutorialPlatesAndTheLossPlate)
{
    // Every text of the tutorial's catalogue entries, with the longest key name where a key is named,
    // and the plates as the tutorial composes them for the default keys and for the longest-named ones.
    std::vector<std::string> plates;
    const std::string longest = LongestKeyName();
    for (const std::string& id : CatalogueTexts("source/flow/GameTutorial.cpp"))
        plates.push_back(Fill(Translate(id.c_str()), longest));
    int longKey = WXK_LEFT;
    for (const KeyCodeName& entry : kKeyCodeNames)
        if (Str(GetKeyCodeName(entry.code)) == longest)
            longKey = entry.code;
    for (int step = 1; step <= 8; ++step)
    {
        plates.push_back(TutorialPlateText(step, WXK_LEFT, WXK_RIGHT, WXK_SPACE));
        plates.push_back(TutorialPlateText(step, longKey, longKey, longKey));
    }
    ASSERT_GT(plates.size(), 16u);
    for (const std::string& plate : plates)
    {
        const PictureTextFit fit = FitPictureText(
            "tutorial_plate", plate.c_str(), 0.09375, 0.1875, 0.8125, 0.625, kTutorialTextHeight);
        ASSERT_GT(fit.boxWidth, 0);
        ExpectWrapsWhole(plate, fit.lines, fit.textWidth, fit.textHeight, fit.boxWidth, fit.boxHeight,
            MeasureAt(kTutorialTextHeight));
    }

    // The hint's 512 x 32 picture spans 0.8 of the shorter side.
    const char* hint = Translate(kLossPlateHint);
    ExpectLineFits(FitTextLine(hint, 512, 32), hint, 64, 0.8 * Short() / 16, "loss plate hint");
}

TEST_P(LanguageFit, MenusOfTheGame)
{
    // Figures as large as a keen player's, so the statistics' columns are measured at their widest.
    for (int difficulty = 0; difficulty < 3; ++difficulty)
    {
        PlayRecord record = *config_get_play_record(difficulty);
        record.levels_won = record.levels_lost = record.levels_abandoned = 99999;
        record.bubbles_dropped = record.groups_burst = record.stars_freed = 9999999;
        record.seconds_played = 999 * 3600 + 3599;
        record.fastest_level = 3599;
        record.longest_win_run = record.daily_longest = 9999;
        config_set_play_record(difficulty, record);
    }

    // The main menu, the settings menu from it, the statistics menu from it, and back out.
    ScriptMenus({
        [this](CKestrelMenu& menu)
        {
            ExpectMenuFits(menu, "main menu");
            CKestrelMenuButton* settings = FindButton(&menu, TranslatedText("Settings"));
            ASSERT_NE(nullptr, settings);
            settings->HandleClick();
        },
        [this](CKestrelMenu& menu)
        {
            ExpectMenuFits(menu, "settings menu");
            menu.EndModal(wxID_CANCEL);
        },
        [](CKestrelMenu& menu)
        {
            CKestrelMenuButton* statistics = FindButton(&menu, TranslatedText("Statistics"));
            ASSERT_NE(nullptr, statistics);
            statistics->HandleClick();
        },
        [this](CKestrelMenu& menu)
        {
            ExpectMenuFits(menu, "statistics menu");
            menu.EndModal(wxID_OK);
        },
        [](CKestrelMenu& menu) { menu.EndModal(wxID_EXIT); },
    });
    GameRunMenus();

    for (unsigned starsLeft : { 0u, 1u, 12u })
    {
        ScriptMenus({ [this](CKestrelMenu& menu)
            {
                ExpectMenuFits(menu, "pause menu");
                menu.EndModal(wxID_OK);
            } });
        if (starsLeft == 0)
            GameRunPausedMenu();
        else
            GameRunPausedMenu(starsLeft);
    }

    ScriptMenus({ [this](CKestrelMenu& menu)
        {
            ExpectMenuFits(menu, "resume offer");
            menu.EndModal(kResumeDiscardId);
        } });
    GameRunResumeMenu();

    // Every trouble the settings file can report, with its longest reason, in a home of a long name.
    const std::string home = "/home/a-player-with-a-rather-long-name/.config/";
    const std::string file = home + "net.amberlantern.OrbVault.conf";
    const SettingsTrouble troubles[] = {
        { SettingsTroubleKind::kCannotFollowLink, file, "", SettingsTroubleCause::kError, ELOOP },
        { SettingsTroubleKind::kLinkTargetMissing, file,
            home + "backups/orbvault/net.amberlantern.OrbVault.conf", SettingsTroubleCause::kError, 0 },
        { SettingsTroubleKind::kCannotRead, file, "", SettingsTroubleCause::kChangedWhileRead, 0 },
        { SettingsTroubleKind::kCannotRead, file, "", SettingsTroubleCause::kNotRegularFile, 0 },
        { SettingsTroubleKind::kCannotSave, file, "", SettingsTroubleCause::kError, ENOSPC },
    };
    for (const SettingsTrouble& trouble : troubles)
    {
        ScriptMenus({ [this](CKestrelMenu& menu)
            {
                ExpectMenuFits(menu, "settings trouble");
                menu.EndModal(wxID_OK);
            } });
        GameRunSettingsTroubleMenu(trouble);
    }
}

TEST_P(LanguageFit, DisplayDialog)
{
    // The dialog comes before the game's window, on a desktop of the game's size.
    CDisplayDialog* dialog = new CDisplayDialog();
    Pump();
    const wxSize size = dialog->GetSize();
    EXPECT_LE(size.x, mSize.width);
    EXPECT_LE(size.y, mSize.height);
    const wxRect client(dialog->GetClientSize());
    for (wxWindow* child : dialog->GetChildren())
    {
        EXPECT_TRUE(client.Contains(child->GetRect())) << Str(child->GetLabel());
        if (dynamic_cast<wxStaticText*>(child))
        {
            EXPECT_GE(child->GetSize().x + 1, child->GetBestSize().x) << Str(child->GetLabel());
        }
    }
    dialog->Destroy();
    Pump();
}

std::string ParamName(const ::testing::TestParamInfo<std::tuple<int, GameSize>>& info)
{
    const int choice = std::get<0>(info.param);
    std::string code = kGameLanguages[choice - 1].code;
    if (code.empty())
        code = "en";
    for (char& c : code)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    const GameSize size = std::get<1>(info.param);
    return code + "_" + std::to_string(size.width) + "x" + std::to_string(size.height);
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, LanguageFit,
    ::testing::Combine(::testing::Range(1, kGameLanguageCount + 1), ::testing::ValuesIn(kSizes)), ParamName);
} // namespace
