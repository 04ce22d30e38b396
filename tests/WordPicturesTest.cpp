#include "Language.h"

#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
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
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Span
{
    int first = -1;
    int last = -1;
};

// The English word alone (orbs, bubbles, panels and sparkles hidden), drawn at full size from its SVG:
// the columns its ink, glow included, covers.
Span EnglishWordInk(const std::string& name)
{
    std::string svg = ReadFile(std::string(ORBVAULT_ART_DIR "/pictures/") + name + ".svg");
    svg = std::regex_replace(svg, std::regex("(<svg[^>]*>)"),
        "$1<style>circle, ellipse, path, rect, polygon, use { display: none }</style>",
        std::regex_constants::format_first_only);
    wxFileName::Mkdir(ORBVAULT_WORK_DIR, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const std::string base = std::string(ORBVAULT_WORK_DIR "/") + name;
    std::ofstream(base + ".svg", std::ios::binary) << svg;
    const std::string command
        = std::string("'" ORBVAULT_RSVG "' --format=png --output='") + base + ".png' '" + base + ".svg'";
    Span span;
    if (std::system(command.c_str()) != 0)
        return span;
    const wxImage word = Load(base + ".png");
    for (int x = 0; word.IsOk() && x < word.GetWidth(); ++x)
        if (ColumnInk(word, x) > 8)
        {
            if (span.first < 0)
                span.first = x;
            span.last = x;
        }
    return span;
}

// The columns where two pictures of one size differ visibly. Colours are weighed by their opacity: the
// colour of a pixel all but transparent does not show.
Span Differences(const wxImage& a, const wxImage& b)
{
    Span span;
    for (int x = 0; x < a.GetWidth(); ++x)
        for (int y = 0; y < a.GetHeight(); ++y)
        {
            const int alphaA = a.GetAlpha(x, y);
            const int alphaB = b.GetAlpha(x, y);
            int most = std::abs(alphaA - alphaB);
            const int channels[3][2] = { { a.GetRed(x, y), b.GetRed(x, y) },
                { a.GetGreen(x, y), b.GetGreen(x, y) }, { a.GetBlue(x, y), b.GetBlue(x, y) } };
            for (const auto& c : channels)
                most = std::max(most, std::abs(c[0] * alphaA - c[1] * alphaB) / 255);
            if (most > 8)
            {
                if (span.first < 0)
                    span.first = x;
                span.last = x;
                break;
            }
        }
    return span;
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

// A translated word keeps to the room the English word has, so that whatever is drawn beside it (the orbs
// by a menu's title, the empty bubbles at the ends of the loss plate) stays clear: outside the English
// word's ink, or the room a picture gives its word, every language's picture is the English one.
TEST(WordPictures, TranslatedWordsKeepToTheEnglishWordsRoom)
{
    const int kMargin = 6;
    for (const char* name : kWords)
    {
        if (std::strcmp(name, "stages") == 0)
            continue; // several cards, each with a room of its own
        SCOPED_TRACE(name);
        Span room = EnglishWordInk(name);
        ASSERT_GE(room.first, 0);
        const std::string svg = ReadFile(std::string(ORBVAULT_ART_DIR "/pictures/") + name + ".svg");
        std::smatch given;
        if (std::regex_search(svg, given, std::regex("<svg[^>]* data-word-room=\"([0-9]+)\"")))
        {
            const int centre = (room.first + room.last) / 2;
            const int wide = std::stoi(given[1]);
            room = { centre - wide / 2, centre + wide / 2 };
        }
        const wxImage english = Load(std::string(ORBVAULT_RESOURCE_DIR "/") + name + ".png");
        ASSERT_TRUE(english.IsOk() && english.HasAlpha());
        for (const std::string& lang : Languages())
        {
            SCOPED_TRACE(lang);
            const wxImage image = Load(std::string(ORBVAULT_RESOURCE_DIR "/") + lang + "/" + name + ".png");
            ASSERT_TRUE(image.IsOk() && image.HasAlpha());
            ASSERT_EQ(english.GetSize(), image.GetSize());
            const Span changed = Differences(english, image);
            if (changed.first < 0)
                continue; // the same word in this language
            EXPECT_GE(changed.first, room.first - kMargin);
            EXPECT_LE(changed.last, room.last + kMargin);
        }
    }
}
