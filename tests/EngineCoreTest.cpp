// The engine's clock, handler stack, cursor counters, bitmaps, image scaling and display choice
// rules; none of these needs a display.
#include "KestrelDisplay.h"
#include "KestrelEngine.h"
#include "FramePacing.h"
#include "Pointer.h"
#include "ui/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// Frame clock.

struct ClockRun
{
    // Zeroed, so frame_count starts at 0 and a run begins in the unsmoothed stretch.
    KestrelEngineData data {};
    uint32_t now = 1000;

    // One frame of the given duration, with no time between frames.
    uint32_t Frame(uint32_t duration)
    {
        // Begin settles the starting time and End measures from it, so the clock has to advance
        // between the two calls.
        KestrelEngine_Private_FrameClockBegin(data, now);
        now += duration;
        KestrelEngine_Private_FrameClockEnd(data, now);
        return data.frame_delta;
    }
};

// 500 frames run far past the switch to smoothing at the 20th, so both the exact and the averaged
// path must hand out 16, with no correction creeping in between game time and real time.
TEST(FrameClock, SteadySixteenMillisecondsGivesSixteenForEver)
{
    ClockRun run;
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(run.Frame(16), 16u) << "frame " << i;
    EXPECT_DOUBLE_EQ(run.data.average_frame_time, 16.0);
    EXPECT_EQ(run.data.game_time, run.data.real_time);
}

// count frames of one duration, then one frame of another.
std::vector<uint32_t> Frames(size_t count, uint32_t duration, uint32_t last)
{
    std::vector<uint32_t> durations(count, duration);
    durations.push_back(last);
    return durations;
}

TEST(FrameClock, DurationsBeforeAndAfterTheSmoothingSwitch)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> durations;
        uint32_t lastDelta;
        uint32_t frameCount;
    };
    // A frame too long to be believed is cut to 1000 ms but still counted; from 5000 ms on it is a
    // stall that gives 0 and leaves frame_count as it was. The two Frames rows sit on either side
    // of the smoothing switch: the same 30 ms frame gives 30 as the 19th and 15 as the 20th.
    const Case cases[] = {
        { "a 2500 ms frame early counts as 1000", { 16, 16, 2500 }, 1000, 3 },
        { "a 6000 ms stall hands out 0 and is not counted", { 16, 16, 6000 }, 0, 2 },
        { "exactly 5000 ms is a stall", { 16, 5000 }, 0, 1 },
        { "the 19th frame is still exact", Frames(18, 10, 30), 30, 19 },
        // 19 frames of 10 ms, then 30: average 0.8 * 10 + 0.2 * 30 = 14, d = 14, and the handed-out
        // sum (190 + 14) lags the real 220, so one more.
        { "the 20th frame is smoothed and corrected", Frames(19, 10, 30), 15, 20 },
    };
    for (const Case& c : cases)
    {
        ClockRun run;
        // Only the last delta is compared; the frames before it build up the count, the average
        // and the sums it depends on.
        for (uint32_t d : c.durations)
            run.Frame(d);
        EXPECT_EQ(run.data.frame_delta, c.lastDelta) << c.name;
        EXPECT_EQ(run.data.frame_count, c.frameCount) << c.name;
    }
}

TEST(FrameClock, StallLeavesTheSumsAlone)
{
    ClockRun run;
    run.Frame(16);
    run.Frame(20);
    // A full copy, so the sums can be compared after the stall has gone through the same clock.
    const KestrelEngineData before = run.data;
    EXPECT_EQ(run.Frame(6000), 0u);
    EXPECT_EQ(run.data.frame_count, before.frame_count);
    EXPECT_EQ(run.data.real_time, before.real_time);
    EXPECT_EQ(run.data.game_time, before.game_time);
    // The clock restarts after the stall.
    EXPECT_EQ(run.Frame(16), 16u);
}

TEST(FrameClock, TimeBetweenFramesIsNotCounted)
{
    ClockRun run;
    run.Frame(16);
    run.now += 700; // event pumping, a menu, the background
    // Begin moves the last time up to the new now, so the 700 ms drop out; measured from the
    // previous End this frame would be 716.
    EXPECT_EQ(run.Frame(16), 16u);
}

// A last time 5 ms ahead of the clock stays (105 against 100); at 6 ms ahead (105 against 99) it
// is replaced by the current time.
TEST(FrameClock, BeginKeepsALastTimeUpToFiveMillisecondsAhead)
{
    KestrelEngineData data {};
    data.last_time = 105;
    KestrelEngine_Private_FrameClockBegin(data, 100);
    EXPECT_EQ(data.last_time, 105u);
    KestrelEngine_Private_FrameClockBegin(data, 99);
    EXPECT_EQ(data.last_time, 99u);
}

TEST(FrameClock, WrapsAroundThe32BitClock)
{
    ClockRun run;
    run.now = 0xFFFFFFF8u;
    // 0xFFFFFFF8 plus 16 wraps to 8. Unsigned subtraction still yields 16, where a comparison of
    // the raw values would see time running backwards.
    EXPECT_EQ(run.Frame(16), 16u);
    EXPECT_EQ(run.data.last_time, 8u);
}

// The handler stack and the cursor counters work on a bare record.

struct RecordingPointer
{
    // Static members, because the backend is a table of plain function pointers with no object to
    // carry. They outlive a test, so the fixture resets them.
    static std::string log;
    // What the pretend system reports: the real cursor's place and its latest motion. Tests set
    // these directly.
    static int32_t x, y, dx, dy;
    static void Hide() { log += "hide "; }
    static void Show() { log += "show "; }
    static void Detach() { log += "detach "; }
    static void Attach() { log += "attach "; }
    static void Position(int32_t* px, int32_t* py)
    {
        *px = x;
        *py = y;
    }
    // Logged as whole numbers, so the expected strings need no decimals.
    static void Warp(float wx, float wy)
    {
        log += "warp(" + std::to_string(int(wx)) + "," + std::to_string(int(wy)) + ") ";
    }
    // The motion is not cleared by reading, so each Idle sees the same one again until the test
    // changes it.
    static void Delta(int32_t* pdx, int32_t* pdy)
    {
        *pdx = dx;
        *pdy = dy;
    }
};
std::string RecordingPointer::log;
int32_t RecordingPointer::x, RecordingPointer::y, RecordingPointer::dx, RecordingPointer::dy;
// Filled by position, so the order must match the fields of PlatformPointerBackend. Several
// entries share a signature, so swapping hide and show, or Position and Delta, would still
// compile.
const PlatformPointerBackend kRecording
    = { RecordingPointer::Hide, RecordingPointer::Show, RecordingPointer::Detach, RecordingPointer::Attach,
          RecordingPointer::Position, RecordingPointer::Warp, RecordingPointer::Delta };

// Every event code is kept in order, but a payload only for mouse moves and mouse deltas. Payloads
// are copied, so they can be read after the handler has returned.
struct Received
{
    std::vector<unsigned int> codes;
    std::vector<CScreenPoint> points;
    std::vector<CVector> deltas;
};

// `data` is the Received given when the handler was pushed. The event code decides the payload's
// type: a CScreenPoint for a move, a CVector for a delta.
void Record(void* data, unsigned int code, void* payload)
{
    Received* r = static_cast<Received*>(data);
    r->codes.push_back(code);
    if (code == kEventMouseMove)
        r->points.push_back(*static_cast<CScreenPoint*>(payload));
    if (code == kEventMouseDelta)
        r->deltas.push_back(*static_cast<CVector*>(payload));
}

// Does nothing; it only has an address different from Record, to tell the two stack entries apart.
void Other(void*, unsigned int, void*) { }

// Builds the engine record by hand, without starting the engine, and swaps in the recording
// pointer so no real cursor is touched. The previous backend is remembered and put back
// afterwards.
class BareEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gEngineData = new KestrelEngineData();
        gEngineData->active = true;
        // The canvas the virtual cursor is clamped to: x from 0 to 639, y from 0 to 479.
        gEngineData->size = CScreenSize(640, 480);
        mPrevious = PlatformPointer_SetBackend(&kRecording);
        RecordingPointer::log.clear();
        RecordingPointer::x = 100;
        RecordingPointer::y = 50;
        RecordingPointer::dx = RecordingPointer::dy = 0;
    }
    void TearDown() override
    {
        PlatformPointer_SetBackend(mPrevious);
        // The handler list is global and may still point at Received objects on a finished test's
        // stack, for instance after a failed ASSERT.
        gHandlerList.clear();
        delete gEngineData;
        // Null again, because the QuitFlag test requires that no engine record exists when it
        // starts.
        gEngineData = nullptr;
    }
    const PlatformPointerBackend* mPrevious = nullptr;
};

TEST_F(BareEngine, HandlerStackMirrorsItsTop)
{
    Received first, second;
    KestrelEngine_PushEventHandler(Record, &first);
    KestrelEngine_PushEventHandler(Other, &second);
    // The record repeats the top of the stack as handler and handler_data, so push and pop must
    // both update the pair. Popping the last one leaves both null.
    EXPECT_EQ(gEngineData->handler, &Other);
    KestrelEngine_PopEventHandler();
    EXPECT_EQ(gEngineData->handler, &Record);
    EXPECT_EQ(gEngineData->handler_data, &first);
    KestrelEngine_Idle();
    // With the cursor neither hidden nor in delta mode, Idle sends a single mouse move, and it
    // goes to the handler on top.
    EXPECT_EQ(first.codes, std::vector<unsigned int> { kEventMouseMove });
    KestrelEngine_PopEventHandler();
    EXPECT_EQ(gEngineData->handler, nullptr);
    EXPECT_EQ(gEngineData->handler_data, nullptr);
    KestrelEngine_Idle(); // nothing to deliver to
    EXPECT_EQ(first.codes.size(), 1u);
}

TEST_F(BareEngine, CursorPairsNestAndOnlyTheOutermostActs)
{
    struct Case
    {
        const char* name;
        std::vector<void (*)()> calls;
        const char* log;
        int hide, delta, suspend;
    };
    // Hides, delta requests and menus are counted separately, and the pointer is touched only when
    // the outcome changes. Delta mode holds one hide however often it is turned on, so two calls
    // leave hide at 1 and delta at 2, and one release brings delta to 1. When the cursor comes
    // back it is warped first and shown last, so it does not appear at its old place.
    const Case cases[] = {
        { "hide twice, show once: still hidden",
            { KestrelEngine_MouseHide, KestrelEngine_MouseHide, KestrelEngine_MouseShow }, "hide detach ", 1,
            0, 0 },
        { "the second show reveals the cursor at the virtual position",
            { KestrelEngine_MouseHide, KestrelEngine_MouseHide, KestrelEngine_MouseShow,
                KestrelEngine_MouseShow },
            "hide detach warp(100,50) attach show ", 0, 0, 0 },
        { "delta mode hides once",
            { KestrelEngine_MouseDeltaOn, KestrelEngine_MouseDeltaOn, KestrelEngine_MouseDeltaOff },
            "hide detach ", 1, 1, 0 },
        { "delta mode off shows", { KestrelEngine_MouseDeltaOn, KestrelEngine_MouseDeltaOff },
            "hide detach warp(100,50) attach show ", 0, 0, 0 },
        { "delta mode during a menu only counts",
            { KestrelEngine_SuspendMouseDelta, KestrelEngine_MouseDeltaOn }, "", 0, 1, 1 },
        { "a menu shows a hidden cursor and resuming hides it again",
            { KestrelEngine_MouseHide, KestrelEngine_SuspendMouseDelta, KestrelEngine_ResumeMouseDelta },
            "hide detach warp(100,50) attach show hide detach ", 1, 0, 0 },
        { "hiding during a menu waits for the menu",
            { KestrelEngine_SuspendMouseDelta, KestrelEngine_MouseHide, KestrelEngine_ResumeMouseDelta },
            "hide detach ", 1, 0, 0 },
    };
    // Each case starts from a fresh record, so counts left above zero by one case do not reach the
    // next.
    for (const Case& c : cases)
    {
        *gEngineData = KestrelEngineData();
        gEngineData->size = CScreenSize(640, 480);
        RecordingPointer::log.clear();
        for (auto call : c.calls)
            call();
        EXPECT_EQ(RecordingPointer::log, c.log) << c.name;
        EXPECT_EQ(gEngineData->mouse_hide_count, c.hide) << c.name;
        EXPECT_EQ(gEngineData->mouse_delta_count, c.delta) << c.name;
        EXPECT_EQ(gEngineData->mouse_suspend_count, c.suspend) << c.name;
    }
}

TEST_F(BareEngine, IdleDeliversOneMouseEventOfTheModeInForce)
{
    Received r;
    KestrelEngine_PushEventHandler(Record, &r);

    KestrelEngine_Idle(); // the real cursor
    ASSERT_EQ(r.points.size(), 1u);
    EXPECT_EQ(r.points[0].x, 100);
    EXPECT_EQ(r.points[0].y, 50);

    // Hidden: the virtual cursor moves from where the real one was, clamped to the canvas.
    KestrelEngine_MouseHide();
    RecordingPointer::x = 0; // the real cursor no longer matters
    const struct
    {
        int32_t dx, dy;
        int x, y;
    } moves[]
        = { { -107, 10, 0, 60 }, { 640 + 3, 0, 639, 60 }, { 0, -100, 639, 0 }, { -39, 1000, 600, 479 } };
    // Starting at (100, 50): 100 - 107 clamps to 0, then 0 + 643 clamps to 639, and 639 - 39 gives
    // 600. The overshoot is dropped at each edge; had the -7 been remembered, the second move
    // would end at 636.
    for (const auto& m : moves)
    {
        RecordingPointer::dx = m.dx;
        RecordingPointer::dy = m.dy;
        KestrelEngine_Idle();
        EXPECT_EQ(r.points.back().x, m.x);
        EXPECT_EQ(r.points.back().y, m.y);
    }

    // Delta mode sends the motion itself.
    KestrelEngine_MouseDeltaOn();
    RecordingPointer::dx = -4;
    RecordingPointer::dy = 9;
    KestrelEngine_Idle();
    ASSERT_EQ(r.deltas.size(), 1u);
    // The motion arrives signed and unclamped, as a CVector rather than a screen point.
    EXPECT_EQ(r.deltas[0].x, -4.0);
    EXPECT_EQ(r.deltas[0].y, 9.0);

    // A menu suspends both: the real cursor again.
    KestrelEngine_SuspendMouseDelta();
    // The hide and delta counts are still held here; suspending only overrides them, so the
    // position comes from the real cursor.
    RecordingPointer::x = 7;
    KestrelEngine_Idle();
    EXPECT_EQ(r.points.back().x, 7);
    // One event per Idle: the first real position, four hidden moves, one delta, and this one.
    EXPECT_EQ(r.codes.size(), 7u);
    KestrelEngine_PopEventHandler();
}

TEST(QuitFlag, IgnoredWithoutAnEngineAndNeverCleared)
{
    // Relies on the fixture tests having set the pointer back to null.
    ASSERT_EQ(gEngineData, nullptr);
    Kestrel_PropogateQuit();
    EXPECT_FALSE(Kestrel_WantsQuit());
    gEngineData = new KestrelEngineData();
    // The request made without an engine was dropped, not saved up for the next one.
    EXPECT_FALSE(Kestrel_WantsQuit());
    Kestrel_PropogateQuit();
    Kestrel_PropogateQuit();
    EXPECT_TRUE(Kestrel_WantsQuit());
    delete gEngineData;
    gEngineData = nullptr;
    // The flag lives in the engine record and goes with it, so without a record the answer is
    // false again.
    EXPECT_FALSE(Kestrel_WantsQuit());
}

// Bitmaps.

struct Rgba
{
    uint8_t r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// `storedRow` counts in memory order, so 0 is the bottom row of the picture. Pixels are four
// bytes, red first.
Rgba At(const Bitmap* bitmap, unsigned int x, unsigned int storedRow)
{
    const uint8_t* p = bitmap->data + storedRow * bitmap->stride + x * 4;
    return Rgba { p[0], p[1], p[2], p[3] };
}

// Four different colours, so a flipped row, a mirrored column or swapped channels changes at least
// one expected pixel.
wxImage TwoByTwo(bool withAlpha)
{
    // Rows (red, green) over (blue, white).
    wxImage image(2, 2);
    image.SetRGB(0, 0, 255, 0, 0);
    image.SetRGB(1, 0, 0, 255, 0);
    image.SetRGB(0, 1, 0, 0, 255);
    image.SetRGB(1, 1, 255, 255, 255);
    if (withAlpha)
    {
        // Creates the alpha channel, which has to exist before single values can be set; all four
        // are then filled in.
        image.SetAlpha();
        image.SetAlpha(0, 0, 10);
        image.SetAlpha(1, 0, 20);
        image.SetAlpha(0, 1, 30);
        image.SetAlpha(1, 1, 40);
    }
    return image;
}

TEST(Bitmaps, StoredBottomUpInOneBlock)
{
    Bitmap* bitmap = KestrelEngine_CreateBitmap(TwoByTwo(false));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width, 2u);
    EXPECT_EQ(bitmap->height, 2u);
    EXPECT_EQ(bitmap->stride, 8u);
    // The pixels start right behind the header in the same allocation, so one free releases both.
    EXPECT_EQ(bitmap->data, reinterpret_cast<uint8_t*>(bitmap + 1));
    // Memory row 0 holds blue and white, the lower row of the source. An image without alpha comes
    // out fully opaque.
    EXPECT_EQ(At(bitmap, 0, 0), (Rgba { 0, 0, 255, 255 }));
    EXPECT_EQ(At(bitmap, 1, 0), (Rgba { 255, 255, 255, 255 }));
    EXPECT_EQ(At(bitmap, 0, 1), (Rgba { 255, 0, 0, 255 }));
    EXPECT_EQ(At(bitmap, 1, 1), (Rgba { 0, 255, 0, 255 }));
    KestrelEngine_FreeBitmap(bitmap);
}

TEST(Bitmaps, AlphaIsCopiedAndRectanglesAreCut)
{
    const wxImage image = TwoByTwo(true);
    Bitmap* whole = KestrelEngine_CreateBitmap(image);
    ASSERT_NE(whole, nullptr);
    // Alpha is turned over together with the colours: 30 belongs to the lower left pixel, 20 to
    // the upper right.
    EXPECT_EQ(At(whole, 0, 0).a, 30);
    EXPECT_EQ(At(whole, 1, 1).a, 20);
    KestrelEngine_FreeBitmap(whole);

    Bitmap* cell = KestrelEngine_CreateBitmap(image, 1, 1, 1, 1);
    ASSERT_NE(cell, nullptr);
    // The rectangle is given in image coordinates, counted from the top: (1, 1) is the white pixel
    // with alpha 40. Counted from the bottom it would be the green one with 20.
    EXPECT_EQ(At(cell, 0, 0), (Rgba { 255, 255, 255, 40 }));
    KestrelEngine_FreeBitmap(cell);
}

TEST(Bitmaps, RectangleOutsideTheImageGivesNull)
{
    const wxImage image = TwoByTwo(false);
    // The last two rows would slip past a check on x + w or y + h alone, since 0xFFFFFFFF + 2
    // wraps to 1 and 1 + 0xFFFFFFFF wraps to 0. The third starts just past the right edge.
    const struct
    {
        unsigned int x, y, w, h;
    } outside[] = { { 0, 0, 3, 1 }, { 0, 0, 1, 3 }, { 2, 0, 1, 1 }, { 1, 1, 2, 1 }, { 0xFFFFFFFFu, 0, 2, 1 },
        { 0, 1, 1, 0xFFFFFFFFu } };
    for (const auto& r : outside)
        EXPECT_EQ(KestrelEngine_CreateBitmap(image, r.x, r.y, r.w, r.h), nullptr)
            << r.x << "," << r.y << " " << r.w << "x" << r.h;
    EXPECT_EQ(KestrelEngine_CreateBitmap(wxImage()), nullptr);
}

TEST(Bitmaps, MonochromeWeightsInFixedPoint)
{
    wxImage image(5, 1);
    const uint8_t colours[5][3]
        = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 255 }, { 0, 0, 0 } };
    for (int i = 0; i < 5; ++i)
        image.SetRGB(i, 0, colours[i][0], colours[i][1], colours[i][2]);
    Bitmap* bitmap = KestrelEngine_CreateBitmap(image);
    KestrelEngine_MakeBitmapMonochrome(bitmap);
    // The first three entries show each channel's weight on its own. White gives 254, the sum 76 +
    // 150 + 28, so full white is not quite reached. Alpha must stay at 255.
    const uint8_t greys[5] = { 76, 150, 28, 254, 0 };
    for (unsigned int i = 0; i < 5; ++i)
        EXPECT_EQ(At(bitmap, i, 0), (Rgba { greys[i], greys[i], greys[i], 255 })) << i;
    KestrelEngine_FreeBitmap(bitmap);
    KestrelEngine_MakeBitmapMonochrome(nullptr);
    KestrelEngine_FreeBitmap(nullptr);
}

TEST(Textures, NullInputsDrawAndFreeNothing)
{
    // No OpenGL call may happen here: there is no context.
    Texture* texture = KestrelEngine_CreateTexture(nullptr, true);
    ASSERT_NE(texture, nullptr);
    // The record exists even without a bitmap, but marks that no OpenGL texture stands behind it;
    // drawing and freeing must respect that.
    EXPECT_FALSE(texture->created);
    kgl_draw_textured_quad(texture, 0, 0, 1, 1, 1, 1, 0, 0);
    kgl_draw_textured_quad(nullptr, 0, 0, 1, 1, 1, 1, 0, 0);
    KestrelEngine_FreeTexture(texture);
    KestrelEngine_FreeTexture(nullptr);
    KestrelEngine_FreeTextures(nullptr, 3);
    // A marker that is never dereferenced. It shows that a null bitmap leaves the caller's array
    // unwritten, rather than filled with null.
    Texture* untouched = reinterpret_cast<Texture*>(0x1);
    KestrelEngine_CreateTextures(nullptr, true, &untouched, 1);
    EXPECT_EQ(untouched, reinterpret_cast<Texture*>(0x1));
}

// Image scaling.

wxImage Grey(int w, int h, std::vector<int> values, bool alpha = false)
{
    wxImage image(w, h);
    if (alpha)
        image.SetAlpha();
    // `values` runs row by row from the top and must hold w * h entries. Alpha is set to 255 minus
    // the grey, so a mix-up of colour and alpha cannot pass unnoticed.
    for (int i = 0; i < w * h; ++i)
    {
        image.SetRGB(i % w, i / w, values[i], values[i], values[i]);
        if (alpha)
            image.SetAlpha(i % w, i / w, 255 - values[i]);
    }
    return image;
}

// One channel is enough, because the test images are grey.
std::vector<int> Reds(const wxImage& image)
{
    std::vector<int> out;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            out.push_back(image.GetRed(x, y));
    return out;
}

TEST(UtilityScaleImage, ResamplingCases)
{
    struct Case
    {
        const char* name;
        wxImage source;
        int w, h;
        std::vector<int> expected;
    };
    // Enlarging maps the end pixels onto each other: 2 to 5 pixels steps by a quarter, and the
    // middle of 0 and 255 is 127.5, cut to 127. For the last row, sixteen samples over three
    // pixels fall 6, 5 and 5 times: (5 * 90 + 5 * 255) / 16 = 107.8, cut to 107, where a plain
    // mean gives 115.
    const Case cases[] = {
        { "enlarging 1x2 to 1x3 interpolates", Grey(1, 2, { 0, 255 }), 1, 3, { 0, 127, 255 } },
        { "halving a row averages 16 samples", Grey(4, 1, { 10, 20, 30, 40 }), 2, 1, { 15, 35 } },
        { "halving a column", Grey(1, 4, { 10, 20, 30, 40 }), 1, 2, { 15, 35 } },
        { "the same size copies", Grey(2, 2, { 1, 2, 3, 4 }), 2, 2, { 1, 2, 3, 4 } },
        { "enlarging keeps both ends", Grey(2, 1, { 0, 100 }), 5, 1, { 0, 25, 50, 75, 100 } },
        { "reducing by three repeats rows among the samples", Grey(3, 1, { 0, 90, 255 }), 1, 1, { 107 } },
    };
    for (const Case& c : cases)
    {
        const wxImage result = UtilityScaleImage(c.source, c.w, c.h);
        ASSERT_TRUE(result.IsOk()) << c.name;
        EXPECT_EQ(result.GetWidth(), c.w) << c.name;
        EXPECT_EQ(result.GetHeight(), c.h) << c.name;
        EXPECT_EQ(Reds(result), c.expected) << c.name;
    }
}

TEST(UtilityScaleImage, NegativeSidesKeepTheProportions)
{
    const wxImage source(200, 100);
    // A negative side is worked out from the other one: 200 * 50 / 100 = 100, and below 100 * 50 /
    // 200 = 25. A side of 0 gives an invalid image, as does an invalid source with nothing to
    // derive a size from.
    EXPECT_EQ(UtilityScaleImage(source, -1, 50).GetSize(), wxSize(100, 50));
    EXPECT_EQ(UtilityScaleImage(source, 50, -1).GetSize(), wxSize(50, 25));
    EXPECT_FALSE(UtilityScaleImage(source, 0, 10).IsOk());
    EXPECT_FALSE(UtilityScaleImage(wxImage(), -1, -1).IsOk());
}

TEST(UtilityScaleImage, AlphaFollowsTheSource)
{
    const wxImage opaque = UtilityScaleImage(Grey(4, 1, { 10, 20, 30, 40 }), 2, 1);
    EXPECT_FALSE(opaque.HasAlpha());
    const wxImage withAlpha = UtilityScaleImage(Grey(4, 1, { 10, 20, 30, 40 }, true), 2, 1);
    ASSERT_TRUE(withAlpha.HasAlpha());
    EXPECT_EQ(withAlpha.GetAlpha(0, 0), 240); // (245 + 235) / 2
    EXPECT_EQ(withAlpha.GetAlpha(1, 0), 220);
    const wxImage copy = UtilityScaleImage(Grey(2, 1, { 10, 20 }, true), 2, 1);
    // Scaling to the same size takes alpha along too: 255 - 20 = 235.
    EXPECT_EQ(copy.GetAlpha(1, 0), 235);
    // The source is left as it was.
    wxImage source = Grey(2, 1, { 10, 20 });
    // The result is dropped on purpose; only the source's size and pixels matter here.
    UtilityScaleImage(source, 8, 8);
    EXPECT_EQ(source.GetSize(), wxSize(2, 1));
    EXPECT_EQ(source.GetRed(1, 0), 20);
}

TEST(UtilityScaleImage, EmptySourceGivesBlack)
{
    const wxImage result = UtilityScaleImage(wxImage(), 3, 2);
    ASSERT_TRUE(result.IsOk());
    // An invalid source with an explicit size still yields a usable image, 3 * 2 black pixels.
    EXPECT_EQ(Reds(result), std::vector<int>(6, 0));
}

// Display modes.

std::string Names(const std::vector<wxVideoMode>& modes)
{
    std::string out;
    for (const wxVideoMode& m : modes)
        out += std::to_string(m.w) + "x" + std::to_string(m.h) + "x" + std::to_string(m.bpp) + " ";
    return out;
}

TEST(DisplayModes, AcceptableModes)
{
    // Each refused mode misses a single limit: depth, width, height, then depth again by one bit.
    // The limits themselves, 640, 480 and 16, are allowed. Portrait 600 x 800 fails on its width
    // although its height is ample.
    EXPECT_FALSE(IsModeAcceptable(wxVideoMode(640, 480, 8)));
    EXPECT_FALSE(IsModeAcceptable(wxVideoMode(600, 800, 32)));
    EXPECT_FALSE(IsModeAcceptable(wxVideoMode(640, 479, 32)));
    EXPECT_FALSE(IsModeAcceptable(wxVideoMode(640, 480, 15)));
    EXPECT_TRUE(IsModeAcceptable(wxVideoMode(640, 480, 16)));
}

TEST(DisplayModes, RankedBestFirstEachResolutionOnce)
{
    // A resolution offered at several depths and rates is listed once: at 32 bits where offered (else
    // the deepest), with the highest rate of that depth.
    const std::vector<wxVideoMode> offered
        = { wxVideoMode(1024, 768, 32, 60), wxVideoMode(1280, 1024, 32), wxVideoMode(1024, 768, 16, 85),
              wxVideoMode(1024, 768, 32, 75), wxVideoMode(1400, 1050, 32), wxVideoMode(800, 600, 16, 60),
              wxVideoMode(800, 600, 24, 56), wxVideoMode(640, 480, 8), wxVideoMode(1920, 1080, 24) };
    const std::vector<wxVideoMode> ranked = KestrelDisplay_RankModes(offered);
    // Depth decides first, then closeness to 4:3, then size. That puts 1024x768 before the larger
    // 1280x1024, and 800x600 before 1920x1080, which comes last among the 24-bit modes. The 8-bit
    // mode is dropped altogether.
    EXPECT_EQ(Names(ranked), "1400x1050x32 1024x768x32 1280x1024x32 800x600x24 1920x1080x24 ");
    // Depth is settled before rate: 1024x768 takes 75 at 32 bits, not 85 at 16, and 800x600 takes
    // 56 at 24 bits, not 60 at 16. A 0 means the mode named no rate.
    const int rates[] = { 0, 75, 0, 56, 0 };
    for (size_t i = 0; i < ranked.size() && i < 5; ++i)
        EXPECT_EQ(ranked[i].refresh, rates[i]) << Names({ ranked[i] });
    // Portrait counts like landscape.
    EXPECT_FALSE(IsModeBetter(wxVideoMode(768, 1024, 32), wxVideoMode(1024, 768, 32)));
    // Neither is better than the other, so the two rank as equals, which a sort needs from its
    // ordering.
    EXPECT_FALSE(IsModeBetter(wxVideoMode(1024, 768, 32), wxVideoMode(768, 1024, 32)));
    EXPECT_TRUE(IsModeBetter(wxVideoMode(640, 480, 32), wxVideoMode(1400, 1050, 24)));
}

TEST(DisplayModes, ModeLines)
{
    // The rate where the display gives one; never the depth, which tells a player nothing.
    EXPECT_EQ(KestrelDisplay_DescribeMode(wxVideoMode(1024, 768, 32, 60)), "1024 by 768 pixels at 60 Hz.");
    EXPECT_EQ(KestrelDisplay_DescribeMode(wxVideoMode(800, 600, 24)), "800 by 600 pixels.");
}

TEST(DisplayModes, WindowPlaces)
{
    const std::vector<wxRect> one = { wxRect(0, 0, 1920, 1080) };
    const std::vector<wxRect> two = { wxRect(0, 0, 1920, 1080), wxRect(1920, 0, 1280, 1024) };
    struct Case
    {
        const char* name;
        std::vector<wxRect> displays;
        int index;
        wxRect stored;
        wxRect placed;
    };
    // On 1920x1080 three quarters of the height is 810, so the width is 1080 and the margins are
    // 420 and 135. On 800x1000 the width for 750 rows would be 1000, too wide, so it drops to 720,
    // nine tenths of the display, with 540 rows. The place at x = -700 is kept because 100 of its
    // 800 pixels still show. An empty rectangle means nothing is remembered.
    const Case cases[] = {
        { "nothing remembered: 4:3 at three quarters of the height, centred", one, 0, wxRect(),
            wxRect(420, 135, 1080, 810) },
        { "on the chosen display", two, 1, wxRect(), wxRect(2048, 128, 1024, 768) },
        { "a remembered place on a display", two, 0, wxRect(2000, 100, 800, 600),
            wxRect(2000, 100, 800, 600) },
        { "a place partly off the desktop but still in reach", one, 0, wxRect(-700, -20, 800, 600),
            wxRect(-700, -20, 800, 600) },
        { "a place on a display that is gone: the size kept, centred", one, 0, wxRect(2000, 100, 800, 600),
            wxRect(560, 240, 800, 600) },
        { "larger than the display: it fits", one, 0, wxRect(5000, 0, 3000, 2000), wxRect(0, 0, 1920, 1080) },
        { "a small display: never below 640 x 480", { wxRect(0, 0, 640, 480) }, 0, wxRect(),
            wxRect(0, 0, 640, 480) },
        { "a narrow display limits the width", { wxRect(0, 0, 800, 1000) }, 0, wxRect(),
            wxRect(40, 230, 720, 540) },
    };
    for (const Case& c : cases)
    {
        const wxRect placed = KestrelDisplay_PlaceWindow(c.displays, c.index, c.stored);
        EXPECT_EQ(placed, c.placed) << c.name << ": " << placed.x << "," << placed.y << " " << placed.width
                                    << "x" << placed.height;
    }
}

TEST(DisplayChoice, CandidateRules)
{
    const wxRect main(0, 0, 1920, 1080);
    const wxRect side(1920, 0, 1280, 1024);
    // The desktop's 60 Hz must not be carried over: a chosen mode always comes back with rate 0.
    const wxVideoMode desktop(1920, 1080, 24, 60);
    const wxVideoMode stored(1280, 1024, 32);
    struct Case
    {
        const char* name;
        std::vector<wxRect> displays;
        int storedIndex;
        wxRect storedGeometry;
        bool found;
        int index;
        wxVideoMode mode;
    };
    // The stored mode is used only if the stored index exists and that display still has the
    // stored geometry. Otherwise a single display falls back to its desktop mode, while with
    // several there is no telling which was meant, so nothing is found. An index of -1 stands for
    // nothing stored.
    const Case cases[] = {
        { "one display, nothing stored: its desktop mode", { main }, -1, wxRect(), true, 0,
            wxVideoMode(1920, 1080, 24, 0) },
        { "the stored display with its geometry", { main, side }, 1, side, true, 1, stored },
        { "a stored geometry that changed on several displays", { main, side }, 1, wxRect(1920, 0, 1024, 768),
            false, 0, wxVideoMode() },
        { "a stored geometry that changed on one display", { main }, 0, wxRect(0, 0, 1024, 768), true, 0,
            wxVideoMode(1920, 1080, 24, 0) },
        { "a stored display that is gone", { main, side }, 2, side, false, 0, wxVideoMode() },
        { "several displays, nothing stored", { main, side }, -1, wxRect(), false, 0, wxVideoMode() },
    };
    for (const Case& c : cases)
    {
        // A value no row expects, so an index left unwritten on success is noticed.
        int index = -7;
        wxVideoMode mode;
        const bool found = KestrelDisplay_FindCandidate(
            c.displays, desktop, c.storedIndex, c.storedGeometry, stored, &index, &mode);
        EXPECT_EQ(found, c.found) << c.name;
        if (found)
        {
            EXPECT_EQ(index, c.index) << c.name;
            EXPECT_EQ(Names({ mode }), Names({ c.mode })) << c.name;
            // Checked on its own because Names does not print the rate.
            EXPECT_EQ(mode.refresh, 0) << c.name;
        }
    }
}

// Frame pacing, on a simulated clock: each frame works for a while, swaps (waiting for the next
// vertical blank when the driver syncs), then sleeps as long as the pacer says, oversleeping a little
// as real sleeps do.

struct PacedRun
{
    // One frame at 60 Hz, in microseconds like the other times here.
    static constexpr int64_t kPeriod = 16667;
    CFramePacer pacer;
    int64_t now = 5000000;
    std::vector<int64_t> shown;
    int sleeps = 0;

    PacedRun(bool vsyncRequested) { pacer.Start(kPeriod, vsyncRequested); }

    void Frame(int64_t work, bool swapWaits, int64_t oversleep = 300)
    {
        now += work;
        // Moves to the next multiple of the period, strictly later even when already on one:
        // 5003000 becomes 301 * 16667 = 5016767.
        if (swapWaits)
            now = (now / kPeriod + 1) * kPeriod;
        shown.push_back(now);
        const int64_t sleep = pacer.AfterSwap(now);
        // A failed ASSERT leaves only this function, not the test that called it. The bounds say
        // the pacer never asks for a negative sleep or for more than one period.
        ASSERT_GE(sleep, 0);
        ASSERT_LE(sleep, kPeriod);
        if (sleep > 0)
        {
            ++sleeps;
            now += sleep + oversleep;
        }
    }

    // Mean time between the last count frames shown.
    double MeanInterval(size_t count) const
    {
        // Needs at least count + 1 recorded frames; with fewer, the unsigned index would wrap.
        return double(shown.back() - shown[shown.size() - 1 - count]) / double(count);
    }
};

TEST(FramePacing, HoldsTheDisplayRateWithoutSleepingWhereTheSwapWaits)
{
    struct Case
    {
        const char* name;
        bool vsyncRequested;
        bool swapWaits;
        int64_t work;
        bool swapPacesAtEnd;
        bool sleeps;
    };
    // Requesting vertical sync does not prove it works. In the third row the pacer starts by
    // relying on the swap, finds that swaps return early, and takes over with its own sleeps.
    const Case cases[] = {
        { "no vertical sync: sleeps to the period", false, false, 3000, false, true },
        { "vertical sync that works: never sleeps", true, true, 3000, true, false },
        { "vertical sync accepted but ignored: sleeps after the check", true, false, 3000, false, true },
        { "frames slower than the display: no sleep, no catching up", false, false, 25000, false, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PacedRun run(c.vsyncRequested);
        for (int i = 0; i < 300; ++i)
            run.Frame(c.work, c.swapWaits);
        EXPECT_EQ(run.pacer.SwapPaces(), c.swapPacesAtEnd);
        // Frames cannot come faster than their work allows, so the slower of work and period
        // counts. The 1% margin also shows that oversleeping does not pile up: 300 extra
        // microseconds on each frame would be 1.8%. Only the last 100 frames are measured, leaving
        // out the time the pacer needs to judge the swap.
        const double expected = double(std::max<int64_t>(c.work, PacedRun::kPeriod));
        EXPECT_NEAR(run.MeanInterval(100), expected, expected * 0.01);
        EXPECT_EQ(run.sleeps > 0, c.sleeps);
    }
}

TEST(FramePacing, LateFramesRestartTheScheduleInsteadOfHurrying)
{
    PacedRun run(false);
    for (int i = 0; i < 10; ++i)
        run.Frame(2000, false, 0);
    // A frame a little late: the next one starts at once, and the one after it is back on the beat.
    run.Frame(PacedRun::kPeriod + 3000, false, 0);
    run.Frame(2000, false, 0);
    run.Frame(2000, false, 0);
    // Only the work separates these two, so there was no sleep after the late frame. Frame 12 then
    // lands exactly three periods after frame 9: the delay was absorbed and the old beat kept.
    EXPECT_EQ(run.shown[11] - run.shown[10], 2000);
    EXPECT_EQ(run.shown[12] - run.shown[9], 3 * PacedRun::kPeriod);
    // A stall of several frames: the frames after it come a period apart, not in a rush.
    run.Frame(100000, false, 0);
    const size_t stalled = run.shown.size() - 1;
    run.Frame(2000, false, 0);
    run.Frame(2000, false, 0);
    EXPECT_EQ(run.shown[stalled + 1] - run.shown[stalled], 2000);
    // 100000 is about six periods. Holding on to the old schedule would bring frames 2000 apart
    // until it caught up; instead a new schedule starts after the stall.
    EXPECT_EQ(run.shown[stalled + 2] - run.shown[stalled + 1], PacedRun::kPeriod);
}

TEST(FrameFigures, FramesPerSecondAndWorstFrameOfEachSecond)
{
    CFrameFigures figures;
    int64_t now = 1000000;
    int reports = 0;
    // The first call only marks a starting time, as there is no interval to measure yet.
    EXPECT_FALSE(figures.Add(now));
    for (int i = 0; i < 59; ++i)
    {
        // 58 frames of 16400 and one of 40000 make 991200, just short of a second. The 60th brings
        // it to 1007600 and triggers the report, so the rate is taken over the real span, about
        // 59.55, not over an even second.
        now += i == 30 ? 40000 : 16400;
        reports += figures.Add(now);
    }
    EXPECT_EQ(reports, 0);
    now += 16400;
    ASSERT_TRUE(figures.Add(now));
    EXPECT_NEAR(figures.FramesPerSecond(), 60 * 1e6 / (59 * 16400.0 + 40000), 0.001);
    EXPECT_DOUBLE_EQ(figures.WorstFrameMs(), 40.0);

    // A menu held the loop for three seconds: that is no frame, and a new second starts after it.
    now += 3000000;
    EXPECT_FALSE(figures.Add(now));
    reports = 0;
    for (int i = 0; i < 29; ++i)
        reports += figures.Add(now += 33400);
    EXPECT_EQ(reports, 0);
    // 29 frames of 33400 reach 968600 and the 30th 1002000. The worst frame is 33.4, so neither
    // the earlier 40 nor the three-second gap was carried into the new second.
    ASSERT_TRUE(figures.Add(now += 33400));
    EXPECT_NEAR(figures.FramesPerSecond(), 30 * 1e6 / (30 * 33400.0), 0.001);
    EXPECT_DOUBLE_EQ(figures.WorstFrameMs(), 33.4);
}

TEST(FramePacing, RefreshRateFromTheModeOrSixty)
{
    // A missing rate (0) and values that make no sense for a display, whether too low or too high,
    // fall back to 60, so a period computed from the result stays usable. Ordinary rates pass
    // unchanged.
    EXPECT_EQ(PlatformPacing_RefreshRate(0), 60.0);
    EXPECT_EQ(PlatformPacing_RefreshRate(-1), 60.0);
    EXPECT_EQ(PlatformPacing_RefreshRate(1), 60.0);
    EXPECT_EQ(PlatformPacing_RefreshRate(5000), 60.0);
    EXPECT_EQ(PlatformPacing_RefreshRate(144), 144.0);
    EXPECT_EQ(PlatformPacing_RefreshRate(75), 75.0);
}

} // namespace
