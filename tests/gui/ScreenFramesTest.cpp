// A screen's frames on a real display: a frame is presented only when its picture differs from the
// one on screen, and a change is on screen at the frame it happens.
#include "KestrelConfiguration.h"
#include "KestrelDisplay.h"
#include "KestrelEngine.h"
#include "KestrelScreen.h"
#include "support/ToolkitEnvironment.h"
#include "support/WindowManagerSupport.h"

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/utils.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <vector>

namespace
{

class Toolkit : public ToolkitEnvironment
{
public:
    void SetUp() override
    {
        ToolkitEnvironment::SetUp();
        if (!::testing::Test::HasFatalFailure())
            config_init();
    }
};
::testing::Environment* const gToolkit = ::testing::AddGlobalTestEnvironment(new Toolkit);

void IgnoreEvents(void*, unsigned int, void*) { }

// The red of the screen's bottom-left pixel as the X server shows it.
int ShownRed()
{
    Display* display = wxGetX11Display();
    const int height = DisplayHeight(display, DefaultScreen(display));
    XImage* image = XGetImage(display, DefaultRootWindow(display), 2, height - 3, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return -1;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return int((pixel >> 16) & 0xFF);
}

class ScreenFrames : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(KestrelDisplay_ChooseDisplay(false));
        KestrelEngine_Initialize();
        WindowManagerSupport::Settle(gEngineData->frame);
        KestrelEngine_SetFramePacing(false);
    }
    static void TearDownTestSuite()
    {
        KestrelEngine_SetFramePacing(true);
        KestrelEngine_Terminate();
        Pump();
    }
    void SetUp() override
    {
        ASSERT_NE(gEngineData, nullptr);
        wxImage white(4, 4);
        white.SetRGB(wxRect(0, 0, 4, 4), 255, 255, 255);
        mBitmap = KestrelEngine_CreateBitmap(white);
        mTexture = KestrelEngine_CreateTexture(mBitmap, false);
    }
    void TearDown() override { KestrelEngine_FreePicture(mBitmap, mTexture); }

    // Runs a screen of the given number of frames; draw(frame) draws each. For every frame: whether
    // it was presented, and the red the display showed after it.
    void Run(int frames, const std::function<void(int)>& draw)
    {
        mPresented.clear();
        mRed.clear();
        int frame = 0;
        unsigned long before = KestrelEngine_GetPresentedFrameCount();
        KestrelEngine_RunScreen(
            IgnoreEvents, nullptr, KestrelScreenOrder::kStepFirst, [&] { return frame == frames; },
            [&](double)
            {
                if (frame > 0)
                {
                    const unsigned long now = KestrelEngine_GetPresentedFrameCount();
                    mPresented.push_back(now != before);
                    mRed.push_back(ShownRed());
                    before = now;
                }
            },
            [&] { draw(frame++); });
        const unsigned long now = KestrelEngine_GetPresentedFrameCount();
        mPresented.push_back(now != before);
        mRed.push_back(ShownRed());
    }

    // A full-screen quad of the texture in the given red.
    void DrawRed(double red)
    {
        kgl_clear_screen();
        kgl_color(red, 0, 0);
        const CScreenSize size = KestrelEngine_GetSize();
        kgl_draw_textured_quad(mTexture, 0, 0, size.width, size.height, 1, 1, 0, 0);
    }

    Bitmap* mBitmap = nullptr;
    Texture* mTexture = nullptr;
    std::vector<bool> mPresented;
    std::vector<int> mRed;
};

TEST_F(ScreenFrames, AStillPictureIsPresentedOnceAndAChangeAtItsFrame)
{
    // Still for five frames, then a brighter red from frame five on, then back at frame eight.
    Run(10, [&](int frame) { DrawRed(frame >= 5 && frame < 8 ? 1.0 : 0.5); });
    const std::vector<bool> presented = { true, false, false, false, false, true, false, false, true, false };
    EXPECT_EQ(mPresented, presented);
    EXPECT_NEAR(mRed[0], 128, 1);
    EXPECT_NEAR(mRed[4], 128, 1);
    EXPECT_EQ(mRed[5], 255);
    EXPECT_EQ(mRed[7], 255);
    EXPECT_NEAR(mRed[8], 128, 1);
    EXPECT_NEAR(mRed[9], 128, 1);
}

TEST_F(ScreenFrames, AScreenThatBeginsOrIsInvalidatedIsPresented)
{
    Run(3, [&](int) { DrawRed(0.5); });
    // The next screen draws the same picture, and still presents its first frame.
    Run(4,
        [&](int frame)
        {
            DrawRed(0.5);
            if (frame == 1)
                KestrelEngine_InvalidateScreen();
        });
    EXPECT_EQ(mPresented, (std::vector<bool> { true, true, false, false }));
    // A frame drawn directly, outside a screen, leaves the screen to present its next frame.
    KestrelEngine_BeginFrame();
    kgl_clear_screen();
    KestrelEngine_EndFrame();
    EXPECT_EQ(ShownRed(), 0);
    Run(2, [&](int) { DrawRed(0.5); });
    EXPECT_EQ(mPresented, (std::vector<bool> { true, false }));
    EXPECT_NEAR(mRed[1], 128, 1);
}

TEST_F(ScreenFrames, ATextureMadeAndFreedInAFrameIsDrawnInItsOrder)
{
    Run(3,
        [&](int frame)
        {
            DrawRed(0.5);
            if (frame != 1)
                return;
            // What was drawn before the texture went is kept; what comes after is drawn too.
            wxImage white(2, 2);
            white.SetRGB(wxRect(0, 0, 2, 2), 255, 255, 255);
            Bitmap* bitmap = nullptr;
            Texture* texture = nullptr;
            bitmap = KestrelEngine_CreateBitmap(white);
            texture = KestrelEngine_CreateTexture(bitmap, false);
            kgl_color(1, 0, 0);
            const CScreenSize size = KestrelEngine_GetSize();
            kgl_draw_textured_quad(texture, 0, 0, size.width / 2, size.height / 2, 1, 1, 0, 0);
            KestrelEngine_FreePicture(bitmap, texture);
            kgl_draw_line(0, 0, 1, 1, 1);
        });
    EXPECT_EQ(mPresented, (std::vector<bool> { true, true, true }));
    EXPECT_NEAR(mRed[0], 128, 1);
    EXPECT_EQ(mRed[1], 255);
    EXPECT_NEAR(mRed[2], 128, 1);
}

} // namespace
