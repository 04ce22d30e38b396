// The engine on a desktop scaled to 200 % (GDK_SCALE=2, as GNOME gives GTK on a high-density
// screen): the game keeps drawing in its logical pixels, and the picture covers every device pixel of
// the canvas, not the bottom-left quarter, and text drawn for the screen is made at the device's
// resolution. Run by hidpi_test.sh on a 2048 x 1536 screen of its own.
#include "KestrelConfiguration.h"
#include "KestrelDisplay.h"
#include "KestrelEngine.h"
#include "KestrelUtilityText.h"
#include "support/ToolkitEnvironment.h"

#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/wx.h>

#include <GL/gl.h>

#include <cstdlib>

namespace
{

// The toolkit with the settings store the engine reads its display choice from.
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

bool Lit(int x, int y)
{
    unsigned char rgba[4] = {};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return rgba[0] > 200 && rgba[1] > 200 && rgba[2] > 200;
}

TEST(HiDpi, TheViewportCoversEveryDevicePixelInLogicalCoordinates)
{
    const char* scale = std::getenv("GDK_SCALE");
    ASSERT_TRUE(scale != nullptr && std::string(scale) == "2") << "run this under GDK_SCALE=2";
    ASSERT_TRUE(KestrelDisplay_ChooseDisplay(false));
    KestrelEngine_Initialize();
    ASSERT_NE(gEngineData, nullptr);
    ASSERT_DOUBLE_EQ(gEngineData->stage->GetContentScaleFactor(), 2.0);

    // The game's own coordinates are the desktop's logical pixels.
    const wxSize logical = wxGetDisplaySize();
    const CScreenSize size = KestrelEngine_GetSize();
    EXPECT_EQ(size.width, logical.x);
    EXPECT_EQ(size.height, logical.y);
    const CScreenSize device = KestrelEngine_GetDeviceSize();
    EXPECT_EQ(device.width, 2 * size.width);
    EXPECT_EQ(device.height, 2 * size.height);

    KestrelEngine_BeginFrame();
    KestrelEngine_EndFrame();
    Pump();
    KestrelEngine_BeginFrame();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], device.width);
    EXPECT_EQ(viewport[3], device.height);

    // A white quad over the top-right quarter of the logical canvas lights the top-right quarter
    // of the device pixels, up to the last one, and nothing left of or below it.
    wxImage white(2, 2);
    white.SetRGB(wxRect(0, 0, 2, 2), 255, 255, 255);
    Bitmap* bitmap = KestrelEngine_CreateBitmap(white);
    Texture* texture = KestrelEngine_CreateTexture(bitmap, false);
    ASSERT_TRUE(texture->created);
    kgl_clear_screen();
    kgl_color();
    kgl_draw_textured_quad(texture, size.width / 2, size.height / 2, size.width, size.height, 1, 1, 0, 0);
    const int w = device.width, h = device.height;
    EXPECT_TRUE(Lit(w - 1, h - 1));
    EXPECT_TRUE(Lit(w / 2 + 2, h / 2 + 2));
    EXPECT_TRUE(Lit(3 * w / 4, 3 * h / 4));
    EXPECT_FALSE(Lit(w / 2 - 3, h - 1));
    EXPECT_FALSE(Lit(w - 1, h / 2 - 3));
    EXPECT_FALSE(Lit(w / 4, h / 4));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    KestrelEngine_EndFrame();
    KestrelEngine_FreeTexture(texture);
    KestrelEngine_FreeBitmap(bitmap);

    // Captions and text buttons have as many pixels as their quads cover on the screen, so their
    // text is as sharp as the menus'.
    EXPECT_EQ(KestrelEngine_GetPixelScale(), 2u);
    Bitmap* caption = CreateTextBitmap("Best Time: 1:23", 512, 32);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->width, 1024u);
    EXPECT_EQ(caption->height, 64u);
    KestrelEngine_FreeBitmap(caption);
    Bitmap* button = CreateButtonBitmap("Continue");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->width, 512u);
    EXPECT_EQ(button->height, 128u);
    KestrelEngine_FreeBitmap(button);

    KestrelEngine_Terminate();
    Pump();
    EXPECT_EQ(KestrelEngine_GetPixelScale(), 1u);
}

} // namespace
