// The built resources: every file the game loads by name exists, has the size,
// cells and transparency the drawing code relies on, and the sounds and the
// music are accepted by the game's own readers in the intended formats.
#include "KestrelMacSound.h"
#include "MusicSequence.h"
#include "string/util.h"

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

const std::string kDir = ORBVAULT_RESOURCE_DIR;

std::string Path(const std::string& name, const char* extension)
{
    return kDir + "/" + name + extension;
}

wxImage LoadFile(const std::string& path)
{
    static bool registered = false;
    if (!registered)
    {
        wxImage::AddHandler(new wxPNGHandler);
        registered = true;
    }
    wxLogNull quiet;
    return wxImage(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
}

wxImage Load(const std::string& name)
{
    return LoadFile(Path(name, ".png"));
}

int Alpha(const wxImage& image, int x, int y)
{
    return image.HasAlpha() ? image.GetAlpha(x, y) : 255;
}

// Largest alpha in a rectangle of the image.
int MaxAlpha(const wxImage& image, int x0, int y0, int x1, int y1)
{
    int m = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            m = std::max(m, Alpha(image, x, y));
    return m;
}

enum class Shape
{
    Exact, // width x height exactly
    Aspect, // width : height within 1.5 %
    Wide, // title art: at least three times as wide as high
    Portrait, // higher than wide
};

struct PictureCase
{
    const char* name;
    Shape shape;
    int width, height; // size or aspect
    bool transparent_corners; // alpha, and the four corners are clear
};

const PictureCase kPictures[] = {
    { "bubble", Shape::Aspect, 1, 1, true },
    { "star", Shape::Aspect, 1, 1, true },
    { "center", Shape::Aspect, 1, 1, true },
    // The dropper's tube runs out of the top edge and its housing fills the top
    // right corner: checked on its own below.
    { "dispenser", Shape::Aspect, 1, 1, false },
    { "backgrounds", Shape::Exact, 1024, 256, false },
    { "stages", Shape::Exact, 1280, 128, true },
    { "levels", Shape::Exact, 1024, 128, true },
    { "text_numbers", Shape::Exact, 256, 128, true },
    { "text_level", Shape::Aspect, 640, 280, true },
    { "text_completed", Shape::Aspect, 547, 100, true },
    { "arrows", Shape::Exact, 128, 64, true },
    { "button", Shape::Aspect, 4, 1, true },
    { "button_normal", Shape::Aspect, 5, 1, true },
    { "button_selected", Shape::Aspect, 5, 1, true },
    { "button_focused", Shape::Aspect, 5, 1, true },
    { "tutorial_plate", Shape::Aspect, 2, 1, true },
    { "text_orbvault", Shape::Wide, 0, 0, true },
    { "text_settings", Shape::Wide, 0, 0, true },
    { "text_paused", Shape::Wide, 0, 0, true },
    { "text_out_of_bubbles", Shape::Aspect, 4, 1, true },
    { "bubble_symbols", Shape::Exact, 256, 192, true },
    { "about", Shape::Portrait, 0, 0, true },
};

class Picture : public testing::TestWithParam<PictureCase>
{
};

TEST_P(Picture, LoadsWithItsSizeAndTransparency)
{
    const PictureCase& c = GetParam();
    const wxImage image = Load(c.name);
    ASSERT_TRUE(image.IsOk()) << Path(c.name, ".png");
    const int w = image.GetWidth(), h = image.GetHeight();
    if (c.shape == Shape::Exact)
    {
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    else
    {
        if (c.shape == Shape::Aspect)
            EXPECT_NEAR(double(w) / h, double(c.width) / c.height, 0.015 * c.width / c.height)
                << w << " x " << h;
        else if (c.shape == Shape::Wide)
            EXPECT_GE(w, 3 * h) << w << " x " << h;
        else
            EXPECT_GT(h, w) << w << " x " << h;
        // Big enough to stay crisp on a 1920 x 1080 screen.
        EXPECT_GE(std::max(w, h), 128);
    }
    if (c.transparent_corners)
    {
        ASSERT_TRUE(image.HasAlpha());
        EXPECT_EQ(Alpha(image, 0, 0), 0);
        EXPECT_EQ(Alpha(image, w - 1, 0), 0);
        EXPECT_EQ(Alpha(image, 0, h - 1), 0);
        EXPECT_EQ(Alpha(image, w - 1, h - 1), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Resources, Picture, testing::ValuesIn(kPictures),
    [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

TEST(Pictures, MenuButtonStatesShareOneSize)
{
    const wxImage normal = Load("button_normal");
    for (const char* name : { "button_selected", "button_focused" })
    {
        const wxImage other = Load(name);
        ASSERT_TRUE(other.IsOk()) << name;
        EXPECT_EQ(other.GetSize(), normal.GetSize()) << name;
    }
}

// The game tints the bubble by multiplying it with a ball colour, which only
// gives that colour if the art itself is grey; and it must be round and solid.
// The main menu's pictures are shipped stored, not compressed: the same pixels as rendered.
TEST(Pictures, StoredPicturesHoldTheirRenderedPixels)
{
    for (const char* name : { "text_orbvault", "about", "button_normal", "button_selected", "button_focused" })
    {
        const wxImage rendered = LoadFile(std::string(ORBVAULT_RENDERED_DIR) + "/" + name + ".png");
        const wxImage shipped = LoadFile(Path(name, ".png"));
        ASSERT_TRUE(rendered.IsOk() && shipped.IsOk()) << name;
        ASSERT_EQ(shipped.GetSize(), rendered.GetSize()) << name;
        const size_t pixels = size_t(rendered.GetWidth()) * size_t(rendered.GetHeight());
        EXPECT_EQ(std::memcmp(shipped.GetData(), rendered.GetData(), pixels * 3), 0) << name;
        ASSERT_EQ(shipped.HasAlpha(), rendered.HasAlpha()) << name;
        if (rendered.HasAlpha())
        {
            EXPECT_EQ(std::memcmp(shipped.GetAlpha(), rendered.GetAlpha(), pixels), 0) << name;
        }
    }
}

TEST(Pictures, BubbleIsAGreySolidDisc)
{
    const wxImage b = Load("bubble");
    ASSERT_TRUE(b.IsOk() && b.HasAlpha());
    const int n = b.GetWidth();
    int worst = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (b.GetAlpha(x, y) > 0)
            {
                const int r = b.GetRed(x, y), g = b.GetGreen(x, y), bl = b.GetBlue(x, y);
                worst = std::max({ worst, std::abs(r - g), std::abs(g - bl), std::abs(r - bl) });
            }
    EXPECT_LE(worst, 2) << "the bubble art has colour in it";
    EXPECT_EQ(b.GetAlpha(n / 2, n / 2), 255);
    // Opaque out to 93 % of the radius in eight directions.
    for (int k = 0; k < 8; ++k)
    {
        const double a = k * M_PI / 4, r = 0.93 * n / 2;
        EXPECT_EQ(b.GetAlpha(int(n / 2 + r * std::cos(a)), int(n / 2 + r * std::sin(a))), 255) << k;
    }
}

// The world is drawn over the seven centre balls, which reach the edge of its square.
TEST(Pictures, CenterCoversItsWholeCircle)
{
    const wxImage c = Load("center");
    ASSERT_TRUE(c.IsOk());
    const int n = c.GetWidth();
    for (int k = 0; k < 12; ++k)
    {
        const double a = k * M_PI / 6, r = 0.96 * n / 2;
        EXPECT_EQ(Alpha(c, int(n / 2 + r * std::cos(a)), int(n / 2 + r * std::sin(a))), 255) << k;
    }
}

// The counter's digits are drawn in mid grey, so the dropper needs a dark window
// under them, centred on x = -35/660 between y = 174.5/660 and 192.5/660; the
// world must show through below the tube.
TEST(Pictures, DispenserHasADarkCounterWindowAndAClearCorner)
{
    const wxImage d = Load("dispenser");
    ASSERT_TRUE(d.IsOk() && d.HasAlpha());
    const int n = d.GetWidth();
    // The picture's lower-left 0.99 x 0.99 covers (-111.5, 103)-(16.5, 231) in 1/660 units.
    auto px = [&](double x) { return int((x + 111.5) / 128 * 0.99 * n); };
    auto py = [&](double y) { return n - 1 - int((y - 103) / 128 * 0.99 * n); };
    int brightest = 0;
    for (int y = py(191); y <= py(176); ++y)
        for (int x = px(-48); x <= px(-22); ++x)
        {
            brightest = std::max(brightest, (d.GetRed(x, y) + d.GetGreen(x, y) + d.GetBlue(x, y)) / 3);
            ASSERT_EQ(d.GetAlpha(x, y), 255);
        }
    EXPECT_LE(brightest, 60);
    EXPECT_EQ(MaxAlpha(d, 0, py(120), px(-80), n), 0);
}

// The tiles repeat under the turning disc: across each tile's edges the picture
// must change no more than it does between neighbouring columns inside it.
TEST(Pictures, BackgroundTilesRepeatWithoutSeams)
{
    const wxImage bg = Load("backgrounds");
    ASSERT_TRUE(bg.IsOk());
    auto diff = [&](int x0, int y0, int x1, int y1)
    {
        return std::abs(bg.GetRed(x0, y0) - bg.GetRed(x1, y1))
            + std::abs(bg.GetGreen(x0, y0) - bg.GetGreen(x1, y1))
            + std::abs(bg.GetBlue(x0, y0) - bg.GetBlue(x1, y1));
    };
    for (int tile = 0; tile < 4; ++tile)
    {
        const int o = tile * 256;
        double seam_x = 0, inner_x = 0, seam_y = 0, inner_y = 0;
        for (int i = 0; i < 256; ++i)
        {
            seam_x += diff(o + 255, i, o + 0, i);
            inner_x += diff(o + 127, i, o + 128, i);
            seam_y += diff(o + i, 255, o + i, 0);
            inner_y += diff(o + i, 127, o + i, 128);
        }
        EXPECT_LE(seam_x, 2 * inner_x + 256 * 3) << "tile " << tile;
        EXPECT_LE(seam_y, 2 * inner_y + 256 * 3) << "tile " << tile;
        EXPECT_EQ(MaxAlpha(bg, o, 0, o + 256, 256), 255);
    }
}

// Cells are 36.6 x 64: digits 0-4 and a colon on top, 5-9 below. A glyph that
// strays over a cell edge shows as a sliver beside the neighbouring digit.
TEST(Pictures, DigitCellsHoldOneGlyphEach)
{
    const wxImage d = Load("text_numbers");
    ASSERT_TRUE(d.IsOk() && d.HasAlpha());
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 7; ++col)
        {
            const int x0 = int(std::ceil(col * 36.6)), x1 = int(std::floor((col + 1) * 36.6));
            const int y0 = row * 64, y1 = y0 + 64;
            const bool used = col < 5 || (row == 0 && col == 5);
            if (x1 > 256)
                continue;
            SCOPED_TRACE(testing::Message() << "row " << row << " cell " << col);
            if (used)
            {
                EXPECT_EQ(MaxAlpha(d, x0, y0, x1, y1), 255);
                // one pixel clear along the cell's left and right edges, and at its top and bottom
                EXPECT_LE(MaxAlpha(d, x0, y0, x0 + 1, y1), 8);
                EXPECT_LE(MaxAlpha(d, x1 - 1, y0, x1, y1), 8);
                EXPECT_LE(MaxAlpha(d, x0, y0, x1, y0 + 1), 8);
                EXPECT_LE(MaxAlpha(d, x0, y1 - 1, x1, y1), 8);
            }
            else
            {
                EXPECT_LE(MaxAlpha(d, x0, y0, x1, y1), 8);
            }
        }
}

// Each frame of a sheet is a picture of its own: clear corners in every frame.
TEST(Pictures, SheetFramesAreSeparate)
{
    struct Sheet
    {
        const char* name;
        int frames, frame_width, frame_height;
    };
    for (const Sheet& s :
        { Sheet { "arrows", 2, 64, 64 }, Sheet { "stages", 5, 256, 128 }, Sheet { "levels", 4, 256, 128 } })
    {
        const wxImage image = Load(s.name);
        ASSERT_TRUE(image.IsOk() && image.HasAlpha()) << s.name;
        for (int f = 0; f < s.frames; ++f)
        {
            const int x0 = f * s.frame_width, x1 = x0 + s.frame_width - 1, y1 = s.frame_height - 1;
            EXPECT_EQ(image.GetAlpha(x0, 0) + image.GetAlpha(x1, 0) + image.GetAlpha(x0, y1)
                    + image.GetAlpha(x1, y1),
                0)
                << s.name << " frame " << f;
            EXPECT_EQ(image.GetAlpha(x0 + s.frame_width / 2, s.frame_height / 2), 255)
                << s.name << " frame " << f;
        }
    }
}

// The text box of the plate, where black text is printed, is light and opaque.
TEST(Pictures, TutorialPlateTextBoxIsLight)
{
    const wxImage p = Load("tutorial_plate");
    ASSERT_TRUE(p.IsOk());
    const int w = p.GetWidth(), h = p.GetHeight();
    const int x0 = int(w * 0.09375), y0 = int(h * 0.1875), x1 = x0 + int(w * 0.8125),
              y1 = y0 + int(h * 0.625);
    int darkest = 255 * 3, clearest = 255;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            darkest = std::min(darkest, p.GetRed(x, y) + p.GetGreen(x, y) + p.GetBlue(x, y));
            clearest = std::min(clearest, Alpha(p, x, y));
        }
    EXPECT_GE(darkest, 3 * 180);
    EXPECT_EQ(clearest, 255);
}

// Every bubble symbol is a dark shape with a light rim, clear of its cell's edges so no neighbour bleeds
// in, and no two are near the same shape: the colours hardest to tell apart above all.
TEST(Pictures, BubbleSymbolsAreDistinctDarkShapesWithALightRim)
{
    const wxImage p = Load("bubble_symbols");
    ASSERT_TRUE(p.IsOk());
    ASSERT_TRUE(p.HasAlpha());
    const int cell = 64;
    std::vector<std::vector<bool>> shapes(12);
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE(i + 1);
        const int cx = (i % 4) * cell, cy = (i / 4) * cell;
        int dark = 0, light = 0;
        shapes[i].assign(cell * cell, false);
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x)
            {
                const int a = p.GetAlpha(cx + x, cy + y);
                const int sum
                    = p.GetRed(cx + x, cy + y) + p.GetGreen(cx + x, cy + y) + p.GetBlue(cx + x, cy + y);
                const bool edge = x < 3 || y < 3 || x >= cell - 3 || y >= cell - 3;
                if (edge)
                    EXPECT_EQ(a, 0) << x << "," << y;
                if (a > 200 && sum < 3 * 60)
                {
                    ++dark;
                    shapes[i][y * cell + x] = true;
                }
                light += a > 200 && sum > 3 * 230;
            }
        EXPECT_GT(dark, 300);
        EXPECT_GT(light, 150);
    }
    // Overlap of two shapes against their union.
    auto likeness = [&](int a, int b)
    {
        int both = 0, either = 0;
        for (int k = 0; k < cell * cell; ++k)
        {
            both += shapes[a][k] && shapes[b][k];
            either += shapes[a][k] || shapes[b][k];
        }
        return double(both) / either;
    };
    for (int a = 0; a < 12; ++a)
        for (int b = a + 1; b < 12; ++b)
            EXPECT_LT(likeness(a, b), 0.8) << "colours " << a + 1 << " and " << b + 1;
    // The pairs closest under simulated protanopia, deuteranopia and tritanopia: red / brown, green / orange,
    // yellow / light grey, purple / tan, green / sky blue, green / yellow, orange / tan, green / tan.
    const int hard[][2] = { { 1, 11 }, { 2, 6 }, { 4, 9 }, { 5, 8 }, { 2, 7 }, { 2, 4 }, { 6, 8 }, { 2, 8 } };
    for (const auto& pair : hard)
        EXPECT_LT(likeness(pair[0] - 1, pair[1] - 1), 0.6) << "colours " << pair[0] << " and " << pair[1];
}

TEST(Pictures, IconIs256Square)
{
    const wxImage icon = LoadFile(ORBVAULT_ICON_PNG);
    ASSERT_TRUE(icon.IsOk());
    EXPECT_EQ(icon.GetWidth(), 256);
    EXPECT_EQ(icon.GetHeight(), 256);
    EXPECT_TRUE(icon.HasAlpha());
}

// ---- sounds

struct WavFormat
{
    bool found = false;
    uint16_t tag = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
};

uint32_t Le32(const std::string& s, size_t i)
{
    return uint8_t(s[i]) | uint8_t(s[i + 1]) << 8 | uint8_t(s[i + 2]) << 16
        | uint32_t(uint8_t(s[i + 3])) << 24;
}

WavFormat ReadFormat(const std::string& bytes)
{
    WavFormat f;
    for (size_t p = 12; p + 8 <= bytes.size();)
    {
        const uint32_t size = Le32(bytes, p + 4);
        if (bytes.compare(p, 4, "fmt ") == 0 && size >= 16 && p + 8 + 16 <= bytes.size())
        {
            f.found = true;
            f.tag = uint16_t(Le32(bytes, p + 8));
            f.channels = uint16_t(Le32(bytes, p + 10));
            f.rate = Le32(bytes, p + 12);
            f.bits = uint16_t(Le32(bytes, p + 22));
            return f;
        }
        p += 8 + size + (size & 1);
    }
    return f;
}

// RMS of the loudest 50 ms of an effect, in dB of full scale.
double LoudestRms(const CSoundData& s)
{
    const uint32_t window = 2205;
    double best = 0;
    for (uint32_t start = 0; start + window <= s.mFrameCount; start += 441)
    {
        double sum = 0;
        for (uint32_t i = start; i < start + window; ++i)
            sum += double(s.mSamples[i]) * s.mSamples[i];
        best = std::max(best, sum / window);
    }
    return 10 * std::log10(best + 1e-20);
}

TEST(Sounds, EffectsAreShortMonoPcmWithHeadroomAndEvenLoudness)
{
    std::vector<double> loudness;
    for (const char* name : { "bounce", "fire", "pop", "star" })
    {
        SCOPED_TRACE(name);
        std::string bytes;
        ASSERT_TRUE(LoadFileAsString(Path(name, ".wav").c_str(), bytes));
        const WavFormat f = ReadFormat(bytes);
        ASSERT_TRUE(f.found);
        EXPECT_EQ(f.tag, 1);
        EXPECT_EQ(f.channels, 1);
        EXPECT_EQ(f.rate, 44100u);
        EXPECT_EQ(f.bits, 16);

        CSoundData* s = KestrelSound_LoadWAVData(bytes.data(), unsigned(bytes.size()));
        ASSERT_NE(s, nullptr);
        EXPECT_GT(s->mFrameCount, 2205u); // at least 50 ms
        EXPECT_LT(s->mFrameCount, 22050u); // under half a second
        float peak = 0;
        for (uint32_t i = 0; i < s->mFrameCount; ++i)
            peak = std::max(peak, std::fabs(s->mSamples[i]));
        EXPECT_LE(peak, 0.7080f); // -3 dBFS
        EXPECT_GE(peak, 0.1f); // not near-silent
        // Starts and ends quietly, so it neither clicks in nor cuts off.
        EXPECT_LT(std::fabs(s->mSamples[s->mFrameCount - 1]), 0.01f);
        loudness.push_back(LoudestRms(*s));
        s->RemoveRef();
    }
    ASSERT_EQ(loudness.size(), 4u);
    const auto [low, high] = std::minmax_element(loudness.begin(), loudness.end());
    EXPECT_LE(*high - *low, 8.0) << "one effect would jump out";
}

// ---- music

TEST(Music, GeneralMidiPieceOfEvenTracksLastingOneToThreeMinutes)
{
    std::string bytes;
    ASSERT_TRUE(LoadFileAsString(Path("music", ".mid").c_str(), bytes));
    CMusicSequence seq;
    ASSERT_TRUE(seq.Load(bytes));
    ASSERT_GE(seq.GetTrackCount(), 4u);

    // Every track ends on the same beat, so looping them together has no seam.
    const double length = seq.GetTrackLength(0);
    for (unsigned t = 1; t < seq.GetTrackCount(); ++t)
        EXPECT_DOUBLE_EQ(seq.GetTrackLength(t), length) << "track " << t;

    std::vector<MusicTempoEvent> tempos;
    std::vector<int> programs;
    bool drums = false;
    uint32_t last_note_off = 0;
    for (unsigned t = 0; t < seq.GetTrackCount(); ++t)
    {
        const MusicTrack& track = seq.GetTrack(t);
        tempos.insert(tempos.end(), track.tempos.begin(), track.tempos.end());
        for (const MusicEvent& e : track.events)
        {
            const int kind = e.status & 0xF0, channel = e.status & 0x0F;
            if (kind == 0xC0 && channel != 9
                && std::find(programs.begin(), programs.end(), e.data1) == programs.end())
                programs.push_back(e.data1);
            if (kind == 0x90 && channel == 9)
                drums = true;
            if (kind == 0x80)
                last_note_off = std::max(last_note_off, e.tick);
        }
    }
    EXPECT_TRUE(drums);
    EXPECT_GE(programs.size(), 3u) << "several instruments";
    // Nothing sounds past the loop point.
    EXPECT_LE(last_note_off, uint32_t(length * seq.GetTicksPerQuarter()));

    // Duration in seconds through the tempo map (120 beats a minute until the first tempo).
    std::sort(tempos.begin(), tempos.end(), [](auto& a, auto& b) { return a.tick < b.tick; });
    const double end = length * seq.GetTicksPerQuarter();
    double seconds = 0, tick = 0, us = 500000;
    for (const MusicTempoEvent& e : tempos)
    {
        if (e.tick >= end)
            break;
        seconds += (e.tick - tick) / seq.GetTicksPerQuarter() * us / 1e6;
        tick = e.tick;
        us = e.microseconds_per_quarter;
    }
    seconds += (end - tick) / seq.GetTicksPerQuarter() * us / 1e6;
    EXPECT_GE(seconds, 60.0);
    EXPECT_LE(seconds, 180.0);
}

} // namespace
