// The level display read back from the frame, with plain pictures in place of the art so that
// every drawn quad can be found by its colour.
#include "GameDisplay.h"
#include "GameLogic.h"
#include "KestrelEngine.h"
#include "support/PlayHarness.h"

#include <gtest/gtest.h>

#include <wx/image.h>

#include <cmath>
#include <memory>

namespace
{
// The screen frame: the origin at the pixel (kCX, kCY), one unit kScale pixels.
int kCX = 0, kCY = 0;
double kScale = 0;

// Red channel of the digit cells in the numbers picture, so a drawn digit tells which cell it shows.
int DigitRed(int digit)
{
    return 40 + 20 * digit;
}

Bitmap* SolidBitmap(int width, int height, unsigned char r, unsigned char g, unsigned char b)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), r, g, b);
    return KestrelEngine_CreateBitmap(image);
}

// Two rows of five cells, 36.6 pixels wide: 0 to 4 above, 5 to 9 below.
Bitmap* NumbersBitmap()
{
    wxImage image(256, 64);
    image.SetRGB(wxRect(0, 0, 256, 64), 0, 0, 0);
    for (int x = 0; x < 183; ++x)
        for (int y = 0; y < 64; ++y)
        {
            const int digit = (int)(x / 36.6) + (y < 32 ? 0 : 5);
            image.SetRGB(x, y, DigitRed(digit), 0, 255);
        }
    return KestrelEngine_CreateBitmap(image);
}

struct Extent
{
    int count = 0;
    int min_x = 1 << 30, max_x = -1, min_y = 1 << 30, max_y = -1;
    double sum_x = 0, sum_y = 0;
    double CentreX() const { return sum_x / count + 0.5; }
    double CentreY() const { return sum_y / count + 0.5; }
};

class GameDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const CScreenSize size = KestrelEngine_GetSize();
        kCX = size.width / 2;
        kCY = size.height / 2;
        kScale = 5 * size.height / 3;
        ASSERT_GE(size.height, 600) << "the cases below need the whole counter and queue on the screen";
        mState.reset(new GameState());
        KestrelEngine_BeginFrame();
        mState->bubble_texture
            = KestrelEngine_CreateTexture(mBubble = SolidBitmap(64, 64, 255, 255, 255), true);
        mState->numbers_texture = KestrelEngine_CreateTexture(mNumbers = NumbersBitmap(), true);
        mState->dropper_distance = 0.2;
    }

    void TearDown() override
    {
        KestrelEngine_FreeTexture(mState->bubble_texture);
        KestrelEngine_FreeTexture(mState->numbers_texture);
        KestrelEngine_FreeBitmap(mBubble);
        KestrelEngine_FreeBitmap(mNumbers);
        KestrelEngine_EndFrame();
    }

    void Draw()
    {
        kgl_clear_screen();
        GameDisplayDrawFrame(*mState);
        mPixels = PlayHarness::ReadFrame(mWidth, mHeight);
    }

    const unsigned char* Pixel(int x, int y) const
    {
        return (const unsigned char*)mPixels.data() + ((size_t)y * mWidth + x) * 3;
    }

    template <typename Pred> Extent Find(Pred pred) const
    {
        Extent e;
        for (int y = 0; y < mHeight; ++y)
            for (int x = 0; x < mWidth && x < mFindBefore; ++x)
            {
                const unsigned char* p = Pixel(x, y);
                if (!pred(p[0], p[1], p[2]))
                    continue;
                ++e.count;
                e.min_x = std::min(e.min_x, x);
                e.max_x = std::max(e.max_x, x);
                e.min_y = std::min(e.min_y, y);
                e.max_y = std::max(e.max_y, y);
                e.sum_x += x;
                e.sum_y += y;
            }
        return e;
    }

    GameState::Ball& AddBall(unsigned char color, double x, double y)
    {
        GameState::Ball& ball = mState->ball_storage[mState->ball_count];
        mState->balls[mState->ball_count++] = &ball;
        ball.color = color;
        ball.position = CPoint(x, y);
        return ball;
    }

    std::unique_ptr<GameState> mState;
    Bitmap* mBubble = nullptr;
    Bitmap* mNumbers = nullptr;
    std::string mPixels;
    int mWidth = 0, mHeight = 0;
    int mFindBefore = 1 << 30; // Find looks only left of this column
};

TEST_F(GameDisplayTest, TheCounterIsCentredOnItsColumnAndShowsEachDigitFromItsCell)
{
    struct Case
    {
        uint32_t value;
        const char* digits;
        double left; // screen units
    } cases[] = { { 0, "0", -0.05303030303030304 - 0.5 * 0.01559659090909091 }, { 1234, "1234", -0.0842235 },
        { 56789, "56789", -0.05303030303030304 - 2.5 * 0.01559659090909091 } };
    const double w = 0.01559659090909091;
    // The stars-left counter, right of the dropper, draws from the same cells.
    mFindBefore = kCX + (int)(0.025 * kScale);
    for (const Case& c : cases)
    {
        mState->bubbles_remaining = c.value;
        Draw();
        const int n = (int)strlen(c.digits);
        // The digits are drawn at half brightness, so their cells' blue reads about 127.
        Extent e = Find([](int, int g, int b) { return b > 100 && g < 20; });
        ASSERT_GT(e.count, 0) << c.value;
        EXPECT_NEAR(e.min_x, kCX + c.left * kScale, 1.0) << c.value;
        EXPECT_NEAR(e.max_x + 1, kCX + (c.left + n * w) * kScale, 1.0) << c.value;
        EXPECT_NEAR(e.min_y, kCY + 0.26439393939393935 * kScale, 1.0) << c.value;
        EXPECT_NEAR(e.max_y + 1, kCY + 0.29166666666666663 * kScale, 1.0) << c.value;
        for (int i = 0; i < n; ++i)
        {
            const int x = (int)(kCX + (c.left + (i + 0.5) * w) * kScale);
            const int y = (int)(kCY + 0.278 * kScale);
            EXPECT_NEAR(Pixel(x, y)[0], DigitRed(c.digits[i] - '0') / 2.0, 2.0) << c.value << " digit " << i;
        }
    }
}

TEST_F(GameDisplayTest, TheWorldTurnsSoTheDropperPointsUp)
{
    // A quarter turn: world (0.1, 0) is drawn at (0, 0.1 - distance), i.e. 0.1 below the centre.
    mState->dropper_angle = 0.25;
    AddBall(1, 0.1, 0);
    AddBall(0, -0.1, 0); // a world ball: never drawn
    mState->burst_count = 2;
    mState->bursts[0] = { CPoint(0, 0.1), 2, 0.5 }; // half size, at (-0.1, -0.1) in the view
    mState->bursts[1] = { CPoint(0, -0.1), 2, 1.0 }; // finished: nothing
    mState->play_pop = mState->play_fire = true;
    Draw();
    // Right of the dropper stands only the stars-left counter.
    mFindBefore = kCX + (int)(0.025 * kScale);

    Extent red = Find([](int r, int g, int) { return r > 100 && g < 60; });
    ASSERT_GT(red.count, 0);
    EXPECT_NEAR(red.CentreX(), kCX, 0.5);
    EXPECT_NEAR(red.CentreY(), kCY - 0.1 * kScale, 0.5);
    EXPECT_NEAR(red.max_x + 1 - red.min_x, 0.04 * kScale, 1.5);

    Extent green = Find([](int r, int g, int) { return g > 100 && r < 100; });
    ASSERT_GT(green.count, 0);
    EXPECT_NEAR(green.CentreX(), kCX - 0.1 * kScale, 0.5);
    EXPECT_NEAR(green.CentreY(), kCY - 0.2 * kScale, 0.5);
    EXPECT_NEAR(green.max_x + 1 - green.min_x, 0.02 * kScale, 1.5);

    Extent counter = Find([](int, int g, int b) { return b > 100 && g < 20; });
    EXPECT_EQ(Find([](int r, int g, int b) { return r + g + b > 0; }).count,
        red.count + green.count + counter.count)
        << "nothing else is drawn: no world ball, no finished pop";
    EXPECT_FALSE(mState->play_pop);
    EXPECT_FALSE(mState->play_fire);
}

// The stars left: the star picture, then the number from the digit cells, in the top band right of the
// dropper.
TEST_F(GameDisplayTest, TheStarsLeftCounterShowsTheStarAndTheNumberRightOfTheDropper)
{
    Bitmap* star = SolidBitmap(16, 16, 0, 255, 0);
    mState->star_texture = KestrelEngine_CreateTexture(star, true);
    const double w = 0.01559659090909091;
    for (uint32_t stars : { 0u, 7u, 12u })
    {
        mState->stars_remaining = stars;
        mState->bubbles_remaining = 5;
        Draw();
        const CRect r = GameStarsLeftRect(KestrelEngine_GetSize(), stars);
        Extent green = Find([](int r, int g, int b) { return g > 200 && r < 20 && b < 20; });
        ASSERT_GT(green.count, 0) << stars;
        EXPECT_NEAR(green.min_x, kCX + r.min_x * kScale, 1.0) << stars;
        EXPECT_NEAR(green.min_y, kCY + r.min_y * kScale, 1.0) << stars;
        EXPECT_NEAR(green.max_y + 1, kCY + r.max_y * kScale, 1.0) << stars;
        mFindBefore = 1 << 30;
        Extent digits = Find([&](int, int g, int b) { return b > 100 && g < 20; });
        mFindBefore = kCX + (int)(0.025 * kScale);
        Extent counter = Find([&](int, int g, int b) { return b > 100 && g < 20; });
        mFindBefore = 1 << 30;
        EXPECT_GT(digits.max_x, green.max_x) << stars;
        EXPECT_NEAR(digits.max_x + 1, kCX + r.max_x * kScale, 1.0) << stars;
        EXPECT_LE(digits.max_x, mWidth - 0.02 * kScale) << stars;
        // Each digit shows its own cell, at full brightness.
        const std::string text = std::to_string(stars);
        for (size_t i = 0; i < text.size(); ++i)
        {
            const int x = (int)(kCX + (r.max_x - (text.size() - i - 0.5) * w) * kScale);
            EXPECT_NEAR(Pixel(x, (int)(kCY + 0.278 * kScale))[0], DigitRed(text[i] - '0'), 2.0)
                << stars << " digit " << i;
        }
        EXPECT_LT(counter.count, digits.count);
    }
    KestrelEngine_FreeTexture(mState->star_texture);
    mState->star_texture = nullptr;
    KestrelEngine_FreeBitmap(star);
}

// At any size and shape, HiDPI included (the frame is in units of the height), the counter stays inside the
// window's top band and clear of the dropper's picture.
TEST(StarsLeftCounter, StaysInTheTopBandClearOfTheDropperAtEverySize)
{
    const CScreenSize sizes[] = { { 1024, 768 }, { 1920, 1080 }, { 640, 480 }, { 640, 1080 }, { 3840, 2160 },
        { 2560, 1080 }, { 800, 1200 } };
    for (const CScreenSize& size : sizes)
        for (unsigned stars : { 1u, 16u, 123u })
        {
            const CRect r = GameStarsLeftRect(size, stars);
            const double right = 0.3 * size.width / size.height;
            EXPECT_LE(r.max_x, right) << size.width << "x" << size.height << " " << stars;
            EXPECT_GE(r.min_x, 0.025) << size.width << "x" << size.height << " " << stars;
            EXPECT_LE(r.max_y, 0.3) << size.width << "x" << size.height;
            EXPECT_GE(r.min_y, 0.25) << size.width << "x" << size.height;
        }
}

TEST_F(GameDisplayTest, QueuedBubblesTravelAQuarterCircleToTheNozzle)
{
    const double r = 0.14393939393939395;
    struct Case
    {
        double position;
        double x, y; // screen units
    } cases[] = { { 1.0, 0, 0.35 - r }, { 0.5, -r * std::cos(M_PI / 4), 0.35 - r * std::sin(M_PI / 4) },
        { 0.4, -r * std::cos(M_PI / 5), 0.35 - r * std::sin(M_PI / 5) } };
    for (const Case& c : cases)
    {
        mState->dropper_count = 1;
        mState->dropper_queue[0] = { c.position, 0, 3 };
        mState->bubbles_remaining = 0;
        Draw();
        Extent blue = Find([](int r, int, int b) { return b > 150 && r < 60; });
        ASSERT_GT(blue.count, 0) << c.position;
        EXPECT_NEAR(blue.CentreX(), kCX + c.x * kScale, 0.75) << c.position;
        EXPECT_NEAR(blue.CentreY(), kCY + c.y * kScale, 0.75) << c.position;
    }
}

TEST_F(GameDisplayTest, BallsReachingIntoTheWindowFromOutsideAreDrawn)
{
    // Centres just beyond the left and the bottom edge of the window, edges inside it.
    const double left = -kCX / kScale, bottom = -kCY / kScale;
    AddBall(1, left - 0.01, 0.2); // drawn 0.2 lower, at the height of the window's centre
    AddBall(2, 0, bottom + 0.2 - 0.012);
    mState->bubbles_remaining = 0;
    Draw();
    Extent red = Find([](int r, int g, int) { return r > 100 && g < 60; });
    EXPECT_EQ(red.min_x, 0);
    EXPECT_NEAR(red.max_x + 1, 0.01 * kScale, 1.5);
    Extent green = Find([](int r, int g, int) { return g > 100 && r < 100; });
    EXPECT_EQ(green.min_y, 0);
    EXPECT_NEAR(green.max_y + 1, 0.008 * kScale, 1.5);
}
// A symbol sheet whose cell i is red 10 + 20 i, green in its top half and blue in its bottom half, so a
// drawn symbol tells its cell and which way up it stands.
Bitmap* SymbolsBitmap()
{
    wxImage image(256, 192);
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 256; ++x)
        {
            const int index = (y / 64) * 4 + x / 64;
            const bool top = y % 64 < 32;
            image.SetRGB(x, y, 10 + 20 * index, top ? 255 : 0, top ? 0 : 255);
        }
    return KestrelEngine_CreateBitmap(image);
}

TEST_F(GameDisplayTest, SymbolsShowTheirColoursCellUprightOnBallsStarsAndTheQueue)
{
    Bitmap* sheet = SymbolsBitmap();
    mState->symbols_texture = KestrelEngine_CreateTexture(sheet, true);
    // A world turned a quarter: the symbols must still stand upright on the screen.
    mState->dropper_angle = 0.25;
    AddBall(7, 0.1, 0); // drawn at (0, -0.1)
    AddBall(12, 0, -0.15).has_star = true; // drawn at (0.15, -0.2)
    mState->dropper_count = 1;
    mState->dropper_queue[0] = { 0.5, 0, 5 };
    mState->bubbles_remaining = 0;
    Draw();
    const double r = 0.14393939393939395;
    struct Case
    {
        const char* what;
        double x, y; // centre of the symbol, screen units
        double half;
        int index;
    } cases[] = {
        { "a plain ball", 0, -0.1, 0.0135, 6 },
        { "a star's ball, as large, over its star", 0.15, -0.2, 0.0135, 11 },
        { "a queued bubble", -r * std::cos(M_PI / 4), 0.35 - r * std::sin(M_PI / 4), 0.0135, 4 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int x = (int)std::floor(kCX + c.x * kScale);
        const int above = (int)std::floor(kCY + (c.y + c.half / 2) * kScale);
        const int below = (int)std::floor(kCY + (c.y - c.half / 2) * kScale);
        EXPECT_NEAR(Pixel(x, above)[0], 10 + 20 * c.index, 3);
        EXPECT_EQ(Pixel(x, above)[1], 255) << "the top of the cell above";
        EXPECT_EQ(Pixel(x, below)[2], 255) << "its bottom below";
        // Just outside the symbol the bubble's own colour shows.
        const int side = (int)std::floor(kCX + (c.x + c.half + 0.003) * kScale);
        EXPECT_NE(Pixel(side, above)[0], 10 + 20 * c.index);
    }
    KestrelEngine_FreeTexture(mState->symbols_texture);
    KestrelEngine_FreeBitmap(sheet);
    mState->symbols_texture = nullptr;
}

TEST(BubbleSymbols, EachColourHasItsOwnCellAndColoursBeyondTwelveWrap)
{
    unsigned column = 99, row = 99;
    EXPECT_FALSE(GameSymbolCell(0, column, row));
    const struct
    {
        unsigned char color;
        unsigned column, row;
    } cases[]
        = { { 1, 0, 0 }, { 4, 3, 0 }, { 5, 0, 1 }, { 11, 2, 2 }, { 12, 3, 2 }, { 13, 0, 0 }, { 24, 3, 2 } };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(GameSymbolCell(c.color, column, row)) << int(c.color);
        EXPECT_EQ(c.column, column) << int(c.color);
        EXPECT_EQ(c.row, row) << int(c.color);
    }
}
}
