// The level-won, stage-won and tutorial screens on a display: their loops, their input and their
// pictures read back from the frame. With ORBVAULT_SCREENSHOTS set to a directory, the frames drawn
// with the real art are also written there as PNG files.
#include "Game.h"
#include "GameDisplay.h"
#include "GameLevelWonMenu.h"
#include "GameLogic.h"
#include "GameLossPlate.h"
#include "GameStageWonMenu.h"
#include "GameTutorial.h"
#include "KestrelConfiguration.h"
#include "KestrelEngine.h"
#include "KestrelScreen.h"
#include "LevelPreview.h"
#include "support/PlayHarness.h"
#include "support/Screenshots.h"
#include "util/Random.h"

#include <gtest/gtest.h>

#include <wx/image.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
GameConfig Config(int difficulty, unsigned stage, unsigned level, unsigned seconds)
{
    GameConfig config;
    // Fields not named below are zero, so high_scores is a null pointer in these tests.
    std::memset(&config, 0, sizeof config);
    config.difficulty = difficulty;
    config.stage = stage;
    config.level = level;
    config.level_time = seconds;
    return config;
}

// The bitmap belongs to the caller, which releases it with KestrelEngine_FreeBitmap after the
// textures made from it.
Bitmap* SolidBitmap(int width, int height, unsigned char r, unsigned char g, unsigned char b)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), r, g, b);
    return KestrelEngine_CreateBitmap(image);
}

// The numbers picture with every cell a colour of its own: red = 40 + 20 * column, green = 100 + 100 * row.
Bitmap* CellsBitmap()
{
    wxImage image(256, 64);
    image.SetRGB(wxRect(0, 0, 256, 64), 0, 0, 0);
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 64; ++y)
        {
            // 256 / 36.6 is just under 7, so the columns run from 0 to 6: x = 100 falls in column
            // 2 (red 80) and x = 255 in column 6 (red 160).
            int column = (int)(x / 36.6);
            image.SetRGB(x, y, 40 + 20 * column, y < 32 ? 100 : 200, 0);
        }
    return KestrelEngine_CreateBitmap(image);
}

// A copy of the drawn frame, three bytes a pixel, with row 0 at the bottom. Read must come after
// the drawing and before At or Save, since width and height are zero until then.
struct Frame
{
    void Read() { pixels = PlayHarness::ReadFrame(width, height); }
    const unsigned char* At(int x, int y) const
    {
        // There is no range check, so callers keep x and y inside the frame. The cast makes the
        // row offset a size_t product.
        return (const unsigned char*)pixels.data() + ((size_t)y * width + x) * 3;
    }
    void Save(const char* name) const
    {
        // Without a screenshot folder nothing is written, so a test's verdict then rests on the
        // pixels alone.
        const std::string folder = ScreenshotFolder();
        if (folder.empty())
            return;
        wxImage image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const unsigned char* p = At(x, y);
                // wxImage counts its rows from the top and the frame from the bottom, so row y
                // goes to height - 1 - y.
                image.SetRGB(x, height - 1 - y, p[0], p[1], p[2]);
            }
        EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(folder + "/" + name), wxBITMAP_TYPE_PNG)) << name;
    }
    std::string pixels;
    int width = 0, height = 0;
};

// Pixel of a point of the centred frame whose shorter side spans -1..1 (or -0.5..0.5 with half = false).
void ToPixel(double x, double y, int& px, int& py, double scale)
{
    // The scale is in pixels per unit and py counts from the bottom, as Frame::At does. In an
    // 800x600 window with scale 300, the point (-0.6, -0.7) becomes pixel (220, 90).
    const CScreenSize size = KestrelEngine_GetSize();
    px = (int)std::floor(size.width / 2 + x * scale);
    py = (int)std::floor(size.height / 2 + y * scale);
}

// The scale to pass to ToPixel for screens laid out in -1..1. Those laid out in -0.5..0.5 pass the
// whole shorter side instead.
double HalfMin()
{
    const CScreenSize size = KestrelEngine_GetSize();
    return std::min(size.width, size.height) * 0.5;
}

// Remembers the engine's event handler and mouse counters. It has to be built before the screen
// runs, so that ExpectRestored can show that the screen put back what it changed.
struct SavedEngine
{
    SavedEngine()
        : handler(gEngineData->handler)
        , hide(gEngineData->mouse_hide_count)
        , delta(gEngineData->mouse_delta_count)
    {
    }
    void ExpectRestored() const
    {
        EXPECT_EQ(gEngineData->handler, handler);
        EXPECT_EQ(gEngineData->mouse_hide_count, hide);
        EXPECT_EQ(gEngineData->mouse_delta_count, delta);
    }
    KestrelEventHandler handler;
    int hide, delta;
};

// Waits for the screen's handler to be the current one.
PlayHarness::Step WaitFor(KestrelEventHandler handler)
{
    // The script calls a step again at later clock readings until it returns true, so this one
    // holds back the steps after it. The handler is captured by value because the step outlives
    // this call.
    return [handler] { return gEngineData->handler == handler; };
}

// Counts calls of the step, which are clock readings and not frames: the 400 readings waited for
// in the level-won test are reckoned there as 200 frames.
PlayHarness::Step WaitFrames(int readings)
{
    // The count is shared, so copies of the step go on counting down together. WaitFrames(10)
    // returns false nine times and true on the tenth call.
    auto left = std::make_shared<int>(readings);
    return [left] { return --*left <= 0; };
}
}

// The screen runs its own loop inside GameRunLevelWonMenu while the script acts on it from within.
// A press is sent first and the release 400 readings later, with the state looked at in between.
TEST(LevelWonScreen, RainsUntilAKeyIsReleasedNotPressed)
{
    SavedEngine saved;
    GameConfig config = Config(1, 2, 9, 75);
    unsigned balls = 0;
    // pressed_done starts as true so that the test fails if the step that reads it is never
    // reached.
    bool pictures = false, hidden = false, pressed_done = true;
    PlayHarness::SetScript({
        WaitFor(LevelWonMenu::MenuEventHandler),
        [&]
        {
            auto* s = PlayHarness::Current<WonLevelMenuState>();
            pictures = s->bubble_texture && s->bubble_texture->created && s->picture_texture->created
                && s->numbers_texture->created && s->label_texture->created && s->completed_texture->created;
            // The screen must have raised the hide count above its value at the start;
            // ExpectRestored checks later that it came down again.
            hidden = gEngineData->mouse_hide_count > saved.hide;
            // The press and its character come without the release, which must leave the screen
            // running.
            PlayHarness::Send(kEventKeyDown, 32);
            PlayHarness::Send(kEventChar, 32);
            return true;
        },
        WaitFrames(400),
        [&]
        {
            auto* s = PlayHarness::Current<WonLevelMenuState>();
            pressed_done = s->done;
            // 200 frames of 8 ms make 1.6 seconds, or six full quarter seconds, so the bound of
            // five balls below leaves one to spare.
            balls = s->ball_count;
            PlayHarness::Send(kEventKeyUp, 32);
            return true;
        },
    });
    GameRunLevelWonMenu(config);
    // If the press had closed the screen, the later steps would not have run and the script would
    // be unfinished here.
    EXPECT_TRUE(PlayHarness::ScriptDone());
    PlayHarness::ClearScript();
    EXPECT_TRUE(pictures);
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(pressed_done);
    // 200 frames of 8 ms: a ball every quarter second.
    EXPECT_GE(balls, 5u);
    saved.ExpectRestored();
}

// The same pattern with the mouse: the button goes down, the show runs on for 100 readings, and
// the release ends it. A screen that closed on the press would leave the script unfinished.
TEST(StageWonScreen, ShowsUntilTheButtonIsReleased)
{
    SavedEngine saved;
    GameConfig config = Config(0, 3, 10, 0);
    unsigned rockets = 0;
    bool pictures = false;
    PlayHarness::SetScript({
        WaitFor(StageWonMenu::MenuEventHandler),
        [&]
        {
            auto* s = PlayHarness::Current<WonStageMenuState>();
            pictures = s->stage_texture && s->stage_texture->created && s->completed_texture->created
                && s->bubble_texture->created && s->star_texture->created;
            PlayHarness::SendMouse(kEventMouseDown, 10, 10);
            return true;
        },
        WaitFrames(100),
        [&]
        {
            // Read while the button is still held, so a rocket counted here also shows that the
            // show goes on after the press.
            rockets = PlayHarness::Current<WonStageMenuState>()->rocket_count;
            PlayHarness::SendMouse(kEventMouseUp, 10, 10);
            return true;
        },
    });
    GameRunStageWonMenu(config);
    EXPECT_TRUE(PlayHarness::ScriptDone());
    PlayHarness::ClearScript();
    EXPECT_TRUE(pictures);
    EXPECT_GE(rockets, 1u);
    saved.ExpectRestored();
}

// Return moves the tutorial from step 1 to step 2. Escape leaves it on the release of the key, not
// on the press.
TEST(TutorialScreen, ContinuesOnReturnAndLeavesOnEscape)
{
    SavedEngine saved;
    gConfigurationSettings.control_right = 316;
    // Zero stands for a step never read, since the tutorial's first step is expected to be 1.
    uint32_t first_step = 0, second_step = 0;
    bool plate = false, line = false, frozen = false;
    PlayHarness::SetScript({
        WaitFor(Tutorial::GameEventHandler),
        WaitFrames(10),
        [&]
        {
            auto* s = PlayHarness::Current<TutorialState>();
            first_step = s->step;
            plate = s->text_texture && s->text_texture->created;
            // After ten readings on the first step the level must not have moved: its logic is off
            // and its clock still stands at zero.
            frozen = !s->run_logic && s->elapsed_time == 0;
            PlayHarness::Type(13);
            return true;
        },
        WaitFrames(10),
        [&]
        {
            auto* s = PlayHarness::Current<TutorialState>();
            second_step = s->step;
            line = s->show_line;
            PlayHarness::Send(kEventKeyDown, 27);
            // Were quit set by the press, this would return false, the script would not move on,
            // and ScriptDone would fail below.
            return PlayHarness::Current<TutorialState>()->quit == false;
        },
        [&]
        {
            PlayHarness::Send(kEventKeyUp, 27);
            return true;
        },
    });
    GameRunTutorial();
    EXPECT_TRUE(PlayHarness::ScriptDone());
    PlayHarness::ClearScript();
    EXPECT_EQ(first_step, 1u);
    EXPECT_TRUE(plate);
    EXPECT_TRUE(frozen);
    EXPECT_EQ(second_step, 2u);
    EXPECT_TRUE(line);
    saved.ExpectRestored();
}

// Opens a frame around the test body, so a test can draw and read the pixels back before the frame
// ends. Tests that run a screen's own loop use plain TEST instead, because the loop handles its
// frames itself.
class ScreenPictures : public ::testing::Test
{
protected:
    void SetUp() override { KestrelEngine_BeginFrame(); }
    void TearDown() override { KestrelEngine_EndFrame(); }
};

// Draws one frame from a state filled in by hand. White textures make a pixel show the colour the
// screen drew with, and the coloured cells show which part of the numbers picture a glyph took.
TEST_F(ScreenPictures, LevelWonDrawsBallsPictureAndDigitsFromTheirCells)
{
    std::unique_ptr<WonLevelMenuState> s(new WonLevelMenuState());
    GameConfig config = Config(0, 0, 9, 75);
    const CScreenSize size = KestrelEngine_GetSize();
    LevelWonInitState(*s, config, size.width, size.height);
    Bitmap* white = SolidBitmap(64, 64, 255, 255, 255);
    Bitmap* cells = CellsBitmap();
    s->bubble_texture = KestrelEngine_CreateTexture(white, true);
    s->picture_texture = KestrelEngine_CreateTexture(white, true);
    s->numbers_texture = KestrelEngine_CreateTexture(cells, true);
    // Two balls low on the screen, clear of the picture and the text.
    s->ball_count = 2;
    s->balls[0].position = CPoint(-0.6, -0.7);
    s->balls[0].color = 2;
    s->balls[1].position = CPoint(0.6, -0.7);
    s->balls[1].color = 0;

    Frame f;
    LevelWonDrawFrame(*s);
    f.Read();
    int x, y;
    const double k = HalfMin();
    // Colour number c is entry c of the table.
    ToPixel(-0.6, -0.7, x, y, k);
    // White times the table's red of 0.08 gives 20.4, and its blue of 0.85 gives 216.75; the
    // tolerance of 2 takes up the rounding.
    EXPECT_NEAR(f.At(x, y)[0], 255 * 0.08, 2);
    EXPECT_NEAR(f.At(x, y)[2], 255 * 0.85, 2);
    ToPixel(0.6, -0.7, x, y, k);
    EXPECT_NEAR(f.At(x, y)[0], 255 * 0.65, 2);
    // The picture is drawn white over (-0.35, 0.075)-(0.35, 0.425), but the label has no texture.
    ToPixel(-0.3, 0.4, x, y, k);
    EXPECT_EQ(f.At(x, y)[0], 255);
    // 0.45 lies just above the picture's upper edge at 0.425. The label would be the next thing
    // there, and without a texture it leaves the background black.
    ToPixel(-0.3, 0.45, x, y, k);
    EXPECT_EQ(f.At(x, y)[0], 0);

    // Every glyph shows the cell its layout names.
    WonLevelMenuGlyph glyphs[13];
    double label[4];
    unsigned n = LevelWonTimeLayout(75, glyphs);
    // The level number's glyphs are put right behind the n glyphs of the time, so one loop checks
    // both. Together they must fit the 13 entries.
    unsigned m = LevelWonNumberLayout(9, label, glyphs + n);
    for (unsigned i = 0; i < n + m; ++i)
    {
        const WonLevelMenuGlyph& g = glyphs[i];
        ToPixel((g.x0 + g.x1) / 2, (g.y0 + g.y1) / 2, x, y, k);
        SCOPED_TRACE(i);
        // Neighbouring columns differ by 20 in red, so a tolerance of 3 cannot mistake one for the
        // next: column 3 must read about 100. Green tells the two rows apart.
        EXPECT_NEAR(f.At(x, y)[0], 40 + 20 * g.column, 3);
        EXPECT_NEAR(f.At(x, y)[1], g.row == 0 ? 100 : 200, 3);
    }

    // The test made these textures itself rather than through LevelWonLoadImages, so it frees them
    // itself, ahead of the bitmaps they came from.
    KestrelEngine_FreeTexture(s->bubble_texture);
    KestrelEngine_FreeTexture(s->picture_texture);
    KestrelEngine_FreeTexture(s->numbers_texture);
    KestrelEngine_FreeBitmap(white);
    KestrelEngine_FreeBitmap(cells);
    LevelWonFreeState(*s);
}

// Draws the same state with three pairs of opacities. White textures over black make the
// brightness read back equal to 255 times the opacity.
TEST_F(ScreenPictures, StageWonPicturesFollowTheirOpacity)
{
    std::unique_ptr<WonStageMenuState> s(new WonStageMenuState());
    Bitmap* white = SolidBitmap(64, 64, 255, 255, 255);
    s->stage_texture = KestrelEngine_CreateTexture(white, true);
    s->completed_texture = KestrelEngine_CreateTexture(white, true);
    s->bubble_texture = KestrelEngine_CreateTexture(white, true);
    const double k = HalfMin();
    struct Case
    {
        // The cases overwrite one another in the same frame. The last expects black where the
        // second drew white, so StageWonDrawFrame has to clear what was there before.
        double stage, completed;
    } cases[] = { { 0.5, 0 }, { 1, 0.5 }, { 0, 0 } };
    for (const Case& c : cases)
    {
        s->stage_opacity = c.stage;
        s->completed_opacity = c.completed;
        s->spark_count = 1;
        // The spark refers to this array rather than holding the colour, so the array must still
        // exist when the frame is drawn.
        static const double kRed[3] = { 1, 0, 0 };
        s->sparks[0] = WonStageMenuState::Spark { { -0.7, -0.7, 0, 0 }, 0.5, kRed };
        Frame f;
        StageWonDrawFrame(*s);
        f.Read();
        int x, y;
        ToPixel(0, 0.3, x, y, k);
        EXPECT_NEAR(f.At(x, y)[1], 255 * c.stage, 2) << c.stage;
        // This point belongs to the lower picture alone: in the second case it must read about 128
        // although the stage picture is fully opaque.
        ToPixel(0, -0.01, x, y, k);
        EXPECT_NEAR(f.At(x, y)[1], 255 * c.completed, 2) << c.completed;
        // A coloured spark fades with its age.
        ToPixel(-0.7, -0.7, x, y, k);
        // At age 0.5 half of the full red is left, 127.5. Green stays zero because the spark's
        // colour tints its white texture.
        EXPECT_NEAR(f.At(x, y)[0], 128, 3);
        EXPECT_EQ(f.At(x, y)[1], 0);
    }
    KestrelEngine_FreeTexture(s->stage_texture);
    KestrelEngine_FreeTexture(s->completed_texture);
    KestrelEngine_FreeTexture(s->bubble_texture);
    KestrelEngine_FreeBitmap(white);
}

TEST_F(ScreenPictures, TutorialPlateAndLineSitInThePlateFrame)
{
    std::unique_ptr<TutorialState> s(new TutorialState());
    Bitmap* white = SolidBitmap(64, 64, 255, 255, 255);
    s->text_texture = KestrelEngine_CreateTexture(white, true);
    s->show_line = true;
    s->target = CPoint(-0.3, -0.3);
    const CScreenSize size = KestrelEngine_GetSize();
    // The plate's frame spans -0.5..0.5 over the shorter side, so the scale is the whole side and
    // not HalfMin.
    const double m = std::min(size.width, size.height);
    // The overlay is drawn over whatever is in the frame, so the frame is cleared first to give
    // the black that the checks expect.
    kgl_clear_screen();
    TutorialDrawOverlay(*s);
    Frame f;
    f.Read();
    int x, y;
    const TutorialPlateRect plate = TutorialPlacePlate(size.width, size.height);
    const double cx = (plate.left + plate.right) / 2, cy = (plate.bottom + plate.top) / 2;
    ToPixel(cx, cy, x, y, m);
    // The plate covers the start of the line.
    EXPECT_EQ(f.At(x, y)[0], 255);
    ToPixel(plate.left - 0.02, cy, x, y, m);
    EXPECT_EQ(f.At(x, y)[1], 0);
    // Cyan on the line, outside the plate.
    const double t = (cx - (-0.025)) / (cx - s->target.x);
    // The line runs from the plate's centre to the target, and t is the share of it covered at x =
    // -0.025. With cx at 0.2 it would be 0.225 / 0.5 = 0.45, and y moves by the same share.
    ToPixel(-0.025, cy + t * (s->target.y - cy), x, y, m);
    bool cyan = false;
    // Searches a 7x7 square because rounding may put the thin line a pixel or so aside; one pixel
    // of pure cyan is enough.
    for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -3; dy <= 3; ++dy)
        {
            const unsigned char* p = f.At(x + dx, y + dy);
            cyan = cyan || (p[0] == 0 && p[1] == 255 && p[2] == 255);
        }
    EXPECT_TRUE(cyan);
    KestrelEngine_FreeTexture(s->text_texture);
    KestrelEngine_FreeBitmap(white);
}

// The three screens with the real art, as a player sees them.
TEST_F(ScreenPictures, WithTheRealArt)
{
    const CScreenSize size = KestrelEngine_GetSize();
    {
        std::unique_ptr<WonLevelMenuState> s(new WonLevelMenuState());
        GameConfig config = Config(1, 1, 4, 83);
        LevelWonInitState(*s, config, size.width, size.height);
        LevelWonLoadImages(*s);
        CRandom random(3);
        // 1440 steps of 1/60 second let 24 seconds of rain fall before the frame is drawn. The
        // fixed seed keeps the random numbers the same from run to run.
        for (int i = 0; i < 60 * 24; ++i)
            MenuRunLogic(*s, random, 1.0 / 60);
        Frame f;
        LevelWonDrawFrame(*s);
        f.Read();
        f.Save("screens-level-won.png");
        int x, y;
        // The middle of the picture's band, which runs from 0.075 to 0.425.
        ToPixel(0, 0.25, x, y, HalfMin());
        const unsigned char* p = f.At(x, y);
        EXPECT_GT(p[0] + p[1] + p[2], 30) << "the stage picture is drawn";
        LevelWonFreeImages(*s);
        LevelWonFreeState(*s);
    }
    {
        std::unique_ptr<WonStageMenuState> s(new WonStageMenuState());
        StageWonLoadImages(*s, 1);
        CRandom random(11);
        for (int i = 0; i < 60 * 10; ++i)
            MenuRunLogic(*s, random, 1.0 / 60);
        Frame f;
        StageWonDrawFrame(*s);
        f.Read();
        f.Save("screens-stage-won.png");
        // Ten seconds into the show, sparks must be in the air, so the saved picture is not an
        // empty sky.
        EXPECT_GT(s->spark_count, 0u);
        StageWonFreeImages(*s);
    }
    {
        std::unique_ptr<TutorialState> s(new TutorialState());
        CRandom random(kTutorialSeed);
        GameConfig config = Config(0, 0, 0, 0);
        TutorialInitState(*s, random);
        GameDisplayInitState(*s, random, config);
        // The state is set by hand to a moment late in the tutorial instead of being played up to
        // it, so the saved picture shows the same situation each time.
        s->dropper_distance = 0.1885827471101601;
        s->step = 4;
        s->run_logic = true;
        s->dropper_angle = 0.1667;
        s->moving_count = 1;
        TutorialAdvanceStep(*s);
        s->moving_count = 0;
        UpdateTutorialStep(*s);
        s->elapsed_time = 0.1;
        EXPECT_TRUE(s->text_texture && s->text_texture->created);
        Frame f;
        // The level goes first, since the plate and its line have to lie over it.
        GameDisplayDrawFrame(*s);
        TutorialDrawOverlay(*s);
        f.Read();
        f.Save("screens-tutorial.png");
        GameLogicFreeState(*s);
        GameDisplayFreeState(*s);
        s->step = 9;
        UpdateTutorialStep(*s);
    }
}

// The plate over a lost level goes at the first key pressed and released on it, long before its time.
TEST(LossPlateScreen, AKeyOnThePlateEndsItAtOnce)
{
    SavedEngine saved;
    std::unique_ptr<GameState> level(new GameState());
    level->state = kLevelLost;
    // Starts negative so that the check for a time above zero fails if the plate never came up.
    double shownFor = -1;
    int readingsAfterKey = 0;
    PlayHarness::SetScript({
        WaitFor(LossPlateEventHandler),
        WaitFrames(10),
        [&]
        {
            shownFor = PlayHarness::Current<LossPlateState>()->time;
            // Press and release are sent in the same step, so the readings counted afterwards
            // measure how soon the plate goes.
            PlayHarness::Send(kEventKeyDown, 'Q');
            PlayHarness::Send(kEventKeyUp, 'Q');
            return true;
        },
        [&] { return ++readingsAfterKey > 1000; },
    });
    GameShowLossPlate(*level);
    PlayHarness::ClearScript();
    EXPECT_GT(shownFor, 0.0);
    // The plate was still in the first half of its time when the key came, so its early end is due
    // to the key. The script's last step is meant to stay unfinished, which is why ScriptDone is
    // not checked.
    EXPECT_LT(shownFor, kLossPlateSeconds / 2);
    EXPECT_LT(readingsAfterKey, 10);
    saved.ExpectRestored();
}

// A level with the bubble symbols on and the plate of a lost level over it, with the real art. With
// ORBVAULT_SCREENSHOTS set the frames are saved as play-symbols.png and loss-plate.png.
TEST_F(ScreenPictures, SymbolsAndTheLossPlateWithTheRealArt)
{
    // The setting is on only while the level is set up. The symbols must stay with this state
    // after it is switched off again, as the frames below are drawn with it off.
    config_set_bubble_symbols(1);
    std::unique_ptr<GameState> s(new GameState());
    CRandom random(5);
    GameConfig config = Config(1, 1, 3, 0);
    GameLogicInitState(*s, random, config);
    GameDisplayInitState(*s, random, config);
    config_set_bubble_symbols(0);
    ASSERT_TRUE(s->symbols_texture && s->symbols_texture->created);
    for (int i = 0; i < 90; ++i)
        GameLogicRunLogic(*s, random, 1.0 / 60);

    Frame level;
    GameDisplayDrawFrame(*s);
    level.Read();
    level.Save("play-symbols.png");
    // Every bubble in view carries its dark symbol: count the near-black pixels over one of each colour.
    const CScreenSize size = KestrelEngine_GetSize();
    // The screen's height covers 0.6 world units: at 600 pixels high, one unit is 1000 pixels.
    const double scale = 5 * size.height / 3;
    // dropper_angle is in whole turns, hence the factor 2 * pi. A quarter turn gives c = 0 and sn
    // = 1 and takes the point (0.1, 0) to (0, 0.1).
    const double c = std::cos(2 * M_PI * s->dropper_angle), sn = std::sin(2 * M_PI * s->dropper_angle);
    bool checked[13] = {};
    int colours = 0;
    for (unsigned i = 0; i < s->ball_count; ++i)
    {
        const GameState::Ball& b = *s->balls[i];
        // One bubble of a colour is enough. Stars, colour 0 and bubbles that are not fixed are
        // passed over.
        if (b.color == 0 || b.has_star || checked[b.color] || !b.fixed)
            continue;
        const double x = c * b.position.x - sn * b.position.y;
        const double y = sn * b.position.x + c * b.position.y - s->dropper_distance;
        const int px = (int)(size.width / 2 + x * scale), py = (int)(size.height / 2 + y * scale);
        const int r = (int)(0.012 * scale);
        // The whole square has to lie in the frame, because At would otherwise read outside the
        // pixels.
        if (px - r < 0 || py - r < 0 || px + r >= size.width || py + r >= size.height)
            continue;
        int dark = 0;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
            {
                const unsigned char* p = level.At(px + dx, py + dy);
                // The comparison adds one for a pixel whose three channels sum to less than 150,
                // an average below 50.
                dark += p[0] + p[1] + p[2] < 3 * 50;
            }
        // At 600 pixels high r is 12, so more than 72 of the square's 625 pixels must be dark.
        EXPECT_GT(dark, r * r / 2) << "colour " << int(b.color);
        checked[b.color] = true;
        ++colours;
    }
    // Without this the loop could pass with no bubble in view to look at.
    EXPECT_GE(colours, 5);

    LossPlateState plate {};
    LossPlateLoadImages(plate);
    plate.time = 1.0;
    Frame lost;
    // No logic has run since the first frame, so what differs between the two is the plate and its
    // dimming.
    GameDisplayDrawFrame(*s);
    LossPlateDraw(plate);
    lost.Read();
    lost.Save("loss-plate.png");
    // The level stays in view, dimmed; the plate stands in the middle.
    const unsigned char* before = level.At(5, 5);
    const unsigned char* after = lost.At(5, 5);
    // The corner lies well clear of the plate and shows the dimming alone: a channel of 200 must
    // come out near 110.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(after[k], before[k] * 0.55, 3) << k;
    int x, y;
    ToPixel(0, 0.09, x, y, std::min(size.width, size.height));
    const unsigned char* glass = lost.At(x, y);
    EXPECT_GT(glass[2], glass[1]) << "the plate's violet glass";
    LossPlateFreeImages(plate);

    GameLogicFreeState(*s);
    GameDisplayFreeState(*s);

    // The rain of the level-won screen carries the same symbols.
    config_set_bubble_symbols(1);
    std::unique_ptr<WonLevelMenuState> won(new WonLevelMenuState());
    LevelWonInitState(*won, config, size.width, size.height);
    LevelWonLoadImages(*won);
    config_set_bubble_symbols(0);
    EXPECT_TRUE(won->symbols_texture && won->symbols_texture->created);
    for (int i = 0; i < 60 * 12; ++i)
        MenuRunLogic(*won, random, 1.0 / 60);
    Frame rain;
    LevelWonDrawFrame(*won);
    rain.Read();
    rain.Save("screens-level-won-symbols.png");
    LevelWonFreeImages(*won);
    // Freeing the images must also clear the pointer, so that no freed texture stays within reach
    // of the state.
    EXPECT_EQ(won->symbols_texture, nullptr);
    LevelWonFreeState(*won);
}

namespace
{
// The screen loop needs a handler; this one drops what it is given, so stray input cannot turn the
// level or end the loop.
void IgnoreEvents(void*, unsigned int, void*) { }

// The busiest level with the real art, its dropper full, turned to where the bubble rolls off a peak,
// and left until the view has come to rest.
struct AimedLevel
{
    AimedLevel()
        : state(new GameState())
        , random(7)
    {
        config = Config(2, 3, 9, 0);
        GameLogicInitState(*state, random, config);
        GameDisplayInitState(*state, random, config);
        state->dropper_angle = 0.03;
        // 840 steps make 14 seconds of play, enough for the dropper to fill and the view to stop
        // moving. The landing tests need that rest: a view still moving would change the picture
        // by itself.
        for (int i = 0; i < 60 * 14; ++i)
            GameLogicRunLogic(*state, random, 1.0 / 60);
    }
    // Releases what the two init calls in the constructor set up, while the state they worked on
    // still exists.
    ~AimedLevel()
    {
        GameLogicFreeState(*state);
        GameDisplayFreeState(*state);
    }
    // The world point on the screen, in pixels from the bottom left.
    void ToScreen(const CPoint& p, int& x, int& y) const
    {
        const CScreenSize size = KestrelEngine_GetSize();
        const double scale = 5 * size.height / 3;
        const double c = std::cos(2 * M_PI * state->dropper_angle),
                     sn = std::sin(2 * M_PI * state->dropper_angle);
        x = (int)std::lround(size.width / 2 + (c * p.x - sn * p.y) * scale);
        // Uses dropper_target, while the symbols test subtracts dropper_distance, so the result is
        // meant for a view that has come to rest.
        y = (int)std::lround(size.height / 2 + (sn * p.x + c * p.y - state->dropper_target) * scale);
    }
    std::unique_ptr<GameState> state;
    CRandom random;
    GameConfig config;
};
} // namespace

// The landing mark drawn over the level: the picture changes around the predicted point and nowhere
// else. With ORBVAULT_SCREENSHOTS set it is saved as play-landing-preview-<width>x<height>.png.
TEST_F(ScreenPictures, TheLandingMarkStandsWhereTheBubbleWouldSettle)
{
    AimedLevel level;
    CLandingPreview preview;
    // The prediction is worked out over several calls, so the preview is advanced until a mark is
    // there. The limit of 200 ends the loop if none comes, and the assertion below then fails.
    for (int i = 0; i < 200 && !preview.Mark(*level.state); ++i)
        preview.Advance(*level.state, level.random, 1.0 / 60);
    const LandingPrediction* mark = preview.Mark(*level.state);
    ASSERT_NE(mark, nullptr);

    Frame without, with;
    kgl_clear_screen();
    GameDisplayDrawFrame(*level.state);
    without.Read();
    kgl_clear_screen();
    // The same state is drawn again with the mark as the one difference, so a pixel that differs
    // must come from the mark.
    GameDisplayDrawFrame(*level.state, mark);
    with.Read();
    const CScreenSize size = KestrelEngine_GetSize();
    with.Save(
        ("play-landing-preview-" + std::to_string(size.width) + "x" + std::to_string(size.height) + ".png")
            .c_str());

    int mx, my;
    level.ToScreen(mark->position, mx, my);
    ASSERT_TRUE(mx >= 0 && my >= 0 && mx < size.width && my < size.height) << "the mark is in view";
    // The mark's radius of 0.032 world units in pixels, plus 2 for soft edges: at 600 pixels high
    // that is 34.
    const double reach = 0.032 * 5 * size.height / 3 + 2;
    int changedNear = 0, changedFar = 0;
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
        {
            if (std::memcmp(with.At(x, y), without.At(x, y), 3) == 0)
                continue;
            if (std::hypot(x - mx, y - my) <= reach)
                ++changedNear;
            else
                ++changedFar;
        }
    // With a reach of 34 at least 58 pixels must change, so a few stray ones do not pass for a
    // mark.
    EXPECT_GT(changedNear, 0.05 * reach * reach);
    EXPECT_EQ(changedFar, 0);
}

// In the screen loop a still level with the preview on is presented when its mark appears and then not
// again while nothing changes; a turn takes the mark away at once.
TEST(LandingPreviewScreen, TheMarkIsPresentedWhenItAppearsAndNothingAfter)
{
    AimedLevel level;
    CLandingPreview preview;
    const int turnAt = 60, frames = 90;
    int frame = 0;
    std::vector<bool> presented, marked;
    unsigned long before = KestrelEngine_GetPresentedFrameCount();
    KestrelEngine_RunScreen(
        IgnoreEvents, nullptr, KestrelScreenOrder::kStepFirst, [&] { return frame == frames; },
        [&](double)
        {
            // The step comes before the drawing, so the count read here tells whether the previous
            // frame was presented. The last frame has no step after it and is added once the loop
            // is over.
            if (frame > 0)
            {
                const unsigned long now = KestrelEngine_GetPresentedFrameCount();
                presented.push_back(now != before);
                before = now;
            }
            // The turn is fed in as mouse movement before the logic runs, so the same frame
            // already sees the dropper moved.
            if (frame == turnAt)
                level.state->mouse_motion = 30;
            GameLogicRunLogic(*level.state, level.random, 1.0 / 60);
            // Few steps a frame, so that the mark takes some frames to come.
            preview.Advance(*level.state, level.random, 1.0 / 60, 16);
            // Recorded just before the frame is drawn, so marked[i] and presented[i] speak of the
            // same frame.
            marked.push_back(preview.Mark(*level.state) != nullptr);
        },
        [&]
        {
            GameDisplayDrawFrame(*level.state, preview.Mark(*level.state));
            // Counting here, after the drawing, gives the step and the picture of one round the
            // same frame number.
            ++frame;
        });
    presented.push_back(KestrelEngine_GetPresentedFrameCount() != before);

    ASSERT_EQ(presented.size(), size_t(frames));
    int first = -1;
    for (int i = 0; i < turnAt && first < 0; ++i)
        if (marked[i])
            first = i;
    // The mark must come later than frame 1, so its presentation cannot be confused with that of
    // the screen's first frame.
    ASSERT_GT(first, 1) << "the mark needs a few frames of work";
    // Before the turn exactly two frames may be presented: frame 0, because the screen begins, and
    // the one where the mark appears. If the mark came at frame 7, frames 1 to 6 and 8 to 59 must
    // not be.
    for (int i = 0; i < turnAt; ++i)
        EXPECT_EQ(presented[i], i == 0 || i == first) << "frame " << i;
    for (int i = first; i < turnAt; ++i)
        EXPECT_TRUE(marked[i]) << "frame " << i;
    EXPECT_FALSE(marked[turnAt]) << "a stale mark after the turn";
    EXPECT_TRUE(presented[turnAt]);
}
