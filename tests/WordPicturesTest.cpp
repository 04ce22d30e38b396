#include "Language.h"

#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
const char* const kWords[] = { "text_settings", "text_paused", "text_completed", "text_level",
    "text_out_of_bubbles", "text_statistics", "daily", "stages" };
// The stage cards are known by their first word.
const char* const kEnglish[]
    = { "Settings", "Paused", "Completed", "Level", "Out of bubbles", "Statistics", "Daily", "Tutorial" };

std::vector<std::string> Languages()
{
    std::vector<std::string> languages;
    std::ifstream in(ORBVAULT_PO_DIR "/LINGUAS");
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            languages.push_back(line);
    return languages;
}

wxImage Load(const std::string& path)
{
    static wxInitializer init;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image;
    image.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
    return image;
}

// The most opaque pixel of one column.
int ColumnInk(const wxImage& image, int x)
{
    int most = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        most = std::max(most, int(image.GetAlpha(x, y)));
    return most;
}
} // namespace

// Every language has its own picture of every word, the English one's size, with the word whole: nothing
// of it touches the picture's left or right edge, where a word too long would be cut.
TEST(WordPictures, EveryLanguageHasEveryWordWholeAtTheEnglishSize)
{
    ASSERT_EQ(8u, Languages().size());
    Language_SetLocaleFolder(ORBVAULT_LOCALE_DIR);
    for (const std::string& lang : Languages())
        for (int w = 0; w < int(sizeof kWords / sizeof kWords[0]); ++w)
        {
            const char* word = kWords[w];
            int choice = 0;
            for (int i = 0; i < kGameLanguageCount; ++i)
                if (lang == kGameLanguages[i].code)
                    choice = i + 1;
            Language_Apply(choice);
            SCOPED_TRACE(lang + "/" + word);
            const wxImage english = Load(std::string(ORBVAULT_RESOURCE_DIR "/") + word + ".png");
            const wxImage image = Load(std::string(ORBVAULT_RESOURCE_DIR "/") + lang + "/" + word + ".png");
            ASSERT_TRUE(english.IsOk() && image.IsOk());
            ASSERT_TRUE(image.HasAlpha());
            EXPECT_EQ(english.GetSize(), image.GetSize());
            EXPECT_LE(ColumnInk(image, 0), 8);
            EXPECT_LE(ColumnInk(image, image.GetWidth() - 1), 8);
            EXPECT_LE(ColumnInk(image, 1), 8);
            EXPECT_LE(ColumnInk(image, image.GetWidth() - 2), 8);
            // Not the English word left in place: a translated word makes a picture of its own.
            if (std::strcmp(Translate(kEnglish[w]), kEnglish[w]) != 0)
            {
                EXPECT_NE(0,
                    std::memcmp(english.GetData(), image.GetData(),
                        size_t(image.GetWidth()) * image.GetHeight() * 3));
            }
        }
}
