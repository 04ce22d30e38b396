// Text drawn into engine bitmaps: button labels, captions and text printed on a picture.
#include "GameTutorial.h"
#include "KestrelEngine.h"
#include "KestrelUtilityText.h"
#include "Language.h"
#include "support/MenuTestSupport.h"
#include "ui/Image.h"
#include "ui/Utilities.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

#include <wx/dcmemory.h>

namespace
{
struct Pixel
{
    int r, g, b, a;
};

// Pixel (x, y) counted from the top, as the picture is seen; bitmaps are stored bottom-up.
Pixel At(const Bitmap* bitmap, unsigned x, unsigned y)
{
    const uint8_t* p = bitmap->data + (bitmap->height - 1 - y) * bitmap->stride + 4 * x;
    return { p[0], p[1], p[2], p[3] };
}

struct BitmapDeleter
{
    void operator()(Bitmap* bitmap) const { KestrelEngine_FreeBitmap(bitmap); }
};
typedef std::unique_ptr<Bitmap, BitmapDeleter> BitmapPtr;

TEST(TextBitmapsTest, ButtonLabelIsDrawnInsideItsInsetBox)
{
    BitmapPtr plain(KestrelEngine_CreateBitmap(LoadScaledPngBitmap("button", 256, 64).ConvertToImage()));
    BitmapPtr labelled(CreateButtonBitmap("Abort"));
    ASSERT_TRUE(plain && labelled);
    EXPECT_EQ(256u, labelled->width);
    EXPECT_EQ(64u, labelled->height);
    EXPECT_EQ(1024u, labelled->stride);
    int changed = 0;
    unsigned left = 256, right = 0, top = 64, bottom = 0;
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 256; ++x)
        {
            Pixel a = At(plain.get(), x, y), b = At(labelled.get(), x, y);
            // Soft edges shift a little through premultiplying; only opaque artwork shows the label.
            if (a.a < 255 || (a.r == b.r && a.g == b.g && a.b == b.b))
                continue;
            ++changed;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
            // The label is black: it only darkens the artwork.
            EXPECT_LE(b.r, a.r);
        }
    ASSERT_GT(changed, 100);
    EXPECT_GE(left, 6u);
    EXPECT_LT(right, 250u);
    EXPECT_GE(top, 6u);
    EXPECT_LT(bottom, 58u);
    // Centred: the margins left and right of the label are alike.
    EXPECT_NEAR(static_cast<int>(left), 255 - static_cast<int>(right), 4);
}

TEST(TextBitmapsTest, CaptionIsWhiteTextOnBlack)
{
    BitmapPtr caption(CreateTextBitmap("Best Time: --unavailable--", 512, 32));
    ASSERT_TRUE(caption);
    EXPECT_EQ(512u, caption->width);
    EXPECT_EQ(32u, caption->height);
    int bright = 0;
    int black = 0;
    for (unsigned y = 0; y < 32; ++y)
        for (unsigned x = 0; x < 512; ++x)
        {
            Pixel p = At(caption.get(), x, y);
            // Greys only: white glyphs smoothed into the black.
            EXPECT_TRUE(p.r == p.g && p.g == p.b) << x << "," << y;
            bright += p.r > 200;
            black += p.r == 0;
            // The one-pixel frame of the doubled box never holds glyphs.
            if (x == 0 || y == 0 || x == 511 || y == 31)
            {
                EXPECT_EQ(0, p.r) << x << "," << y;
            }
        }
    EXPECT_GT(bright, 100);
    EXPECT_GT(black, 512 * 32 / 2);
    // The text is centred across the width.
    unsigned left = 512, right = 0;
    for (unsigned y = 0; y < 32; ++y)
        for (unsigned x = 0; x < 512; ++x)
            if (At(caption.get(), x, y).r > 0)
                left = std::min(left, x), right = std::max(right, x);
    EXPECT_NEAR(static_cast<int>(left), 511 - static_cast<int>(right), 4);
    EXPECT_EQ(nullptr, CreateTextBitmap("x", 0, 32));
}

TEST(TextBitmapsTest, TextOnAPictureKeepsItsTransparency)
{
    wxImage clean = LoadPngImage("tutorial_plate");
    ASSERT_TRUE(clean.IsOk());
    ASSERT_TRUE(clean.HasAlpha());
    const char* text
        = "Turn the dropper with the arrow keys and drop a bubble with the space bar. Three of a kind "
          "burst; free every star before the bubbles run out.";
    BitmapPtr plate(LoadBitmapResourceWithText("tutorial_plate", text, 0.09375, 0.1875, 0.8125, 0.625));
    ASSERT_TRUE(plate);
    unsigned w = static_cast<unsigned>(clean.GetWidth());
    unsigned h = static_cast<unsigned>(clean.GetHeight());
    ASSERT_EQ(w, plate->width);
    ASSERT_EQ(h, plate->height);
    int transparentCorners = 0;
    int darkened = 0;
    int outsideChanged = 0;
    unsigned boxLeft = unsigned(w * 0.09375), boxTop = unsigned(h * 0.1875);
    unsigned boxRight = boxLeft + unsigned(w * 0.8125), boxBottom = boxTop + unsigned(h * 0.625);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
        {
            Pixel p = At(plate.get(), x, y);
            ASSERT_EQ(clean.GetAlpha(x, y), p.a) << x << "," << y;
            transparentCorners += p.a == 0;
            bool inBox = boxLeft <= x && x < boxRight && boxTop <= y && y < boxBottom;
            bool changed = p.r != clean.GetRed(x, y) && p.a > 0;
            if (inBox)
                darkened += changed && p.r < clean.GetRed(x, y);
            else
                outsideChanged += changed && p.a == 255; // soft edges shift a little through premultiplying
        }
    EXPECT_GT(transparentCorners, 0);
    EXPECT_GT(darkened, 200);
    // Glyphs may overhang the box by a pixel or so; nothing is printed far from it.
    EXPECT_LT(outsideChanged, 50);
    EXPECT_EQ(nullptr, LoadBitmapResourceWithText("no_such_picture", text, 0, 0, 1, 1));
}
// Every tutorial plate keeps its text inside the plate's box, and on a 1024 x 768 screen the text
// stands at least 18 pixels high.
// Every plate as the game draws it, in its own text height, in every language, with the arrow keys and
// the space bar and with long key names in their place, keeps its text inside the plate's box.
TEST(TextBitmapsTest, TutorialPlatesFitTheirBoxAndReadLargeEnough)
{
    wxImage clean = LoadPngImage("tutorial_plate");
    ASSERT_TRUE(clean.IsOk());
    const unsigned w = static_cast<unsigned>(clean.GetWidth()), h = static_cast<unsigned>(clean.GetHeight());
    const unsigned boxLeft = unsigned(w * 0.09375), boxTop = unsigned(h * 0.1875);
    const unsigned boxRight = boxLeft + unsigned(w * 0.8125), boxBottom = boxTop + unsigned(h * 0.625);
    const int keys[][3]
        = { { WXK_LEFT, WXK_RIGHT, WXK_SPACE }, { WXK_NUMPAD_LEFT, WXK_NUMPAD_RIGHT, WXK_NUMPAD_PAGEDOWN } };
    Language_SetLocaleFolder(ORBVAULT_LOCALE_DIR);
    for (int choice = 1; choice <= kGameLanguageCount; ++choice)
    {
        Language_Apply(choice);
        for (const auto& k : keys)
            for (int step = 1; step <= 8; ++step)
            {
                SCOPED_TRACE(std::string(kGameLanguages[choice - 1].name) + " plate " + std::to_string(step)
                    + " fire " + std::to_string(k[2]));
                const std::string text = TutorialPlateText(step, k[0], k[1], k[2]);
                BitmapPtr plate(LoadBitmapResourceWithText(
                    "tutorial_plate", text.c_str(), 0.09375, 0.1875, 0.8125, 0.625, kTutorialTextHeight));
                ASSERT_TRUE(plate);
                unsigned top = h, bottom = 0;
                int outside = 0;
                for (unsigned y = 0; y < h; ++y)
                    for (unsigned x = 0; x < w; ++x)
                    {
                        const Pixel p = At(plate.get(), x, y);
                        if (p.a < 255 || p.r >= clean.GetRed(x, y) - 40)
                            continue; // not ink
                        const bool inBox = boxLeft <= x && x < boxRight && boxTop <= y && y < boxBottom;
                        outside += !inBox;
                        top = std::min(top, y), bottom = std::max(bottom, y);
                    }
                ASSERT_LT(top, bottom);
                EXPECT_LT(outside, 20) << "text from row " << top << " to " << bottom;
            }
    }
    Language_Apply(1);

    wxBitmap scratch(64, 64);
    wxMemoryDC dc(scratch);
    SetDcFontSize(&dc, kTutorialTextHeight);
    const int lineHeight = dc.GetCharHeight();
    const TutorialPlateRect rect = TutorialPlacePlate(1024, 768);
    const double shown = lineHeight * (rect.right - rect.left) * 768 / w;
    EXPECT_GE(shown, 18.0);
    // The plate stays on the screen.
    EXPECT_LE(rect.right * 768, 512.0);
    EXPECT_GE(rect.bottom * 768, -384.0);
}
} // namespace
