// Playing again and knowing where one stands, through the real level: the stars-left count follows the
// level, and Restart, from the pause menu or the loss plate, deals the same board again. With
// ORBVAULT_SCREENSHOTS set to a folder, screenshots of the counter, the pause menu and the plate are kept.
#include "Game.h"
#include "GameConfig.h"
#include "GameDisplay.h"
#include "GameLogic.h"
#include "GameLossPlate.h"
#include "GamePausedMenu.h"
#include "GameStateHash.h"
#include "KestrelConfiguration.h"
#include "KestrelEngine.h"
#include "support/PlayHarness.h"
#include "support/Screenshots.h"
#include "util/Random.h"

#include <gtest/gtest.h>

#include <wx/defs.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace PlayHarness;

namespace
{
// What a try looked like when it was first seen: its fingerprint and its board.
struct TryStart
{
    uint64_t hash;
    std::vector<uint32_t> board; // colour, star and position of every ball, then the queue's colours
};

uint32_t Bits(double v)
{
    return (uint32_t)(int64_t)(v * 1e6);
}

TryStart StartOf(const GameState& state)
{
    TryStart start { GameStateHash(state), {} };
    for (unsigned i = 0; i < state.ball_count; ++i)
    {
        const GameState::Ball& ball = *state.balls[i];
        start.board.insert(start.board.end(),
            { ball.color, ball.has_star ? 1u : 0u, Bits(ball.position.x), Bits(ball.position.y) });
    }
    for (unsigned k = 0; k < state.dropper_count; ++k)
        start.board.push_back(state.dropper_queue[k].color);
    return start;
}

unsigned StarsInPlay(const GameState& state)
{
    unsigned n = 0;
    for (unsigned i = 0; i < state.ball_count; ++i)
        n += state.balls[i]->has_star ? 1 : 0;
    return n;
}

// The level of the test: Hard's last stage, whose 55 bubbles dropped at one spot never free its 8 stars.
GameConfig HardLevel()
{
    GameConfig config {};
    config.difficulty = 2;
    config.stage = 3;
    config.level = 0;
    config.speed = 1;
    return config;
}

// A new try is in front once the level's handler has a level in play that has not run yet.
Step NewTry(std::vector<TryStart>& tries)
{
    return [&tries]
    {
        if (gEngineData->handler != GameEventHandler)
            return false;
        const GameState& state = *Current<GameState>();
        // The try before ends quit or lost, so a level playing is the new one.
        if (state.state != kLevelPlaying)
            return false;
        tries.push_back(StartOf(state));
        return true;
    };
}

Step On(KestrelEventHandler handler)
{
    return [handler] { return gEngineData->handler == handler; };
}

// Lets the given number of clock readings pass.
Step Pause(int readings)
{
    auto left = std::make_shared<int>(readings);
    return [left] { return --*left <= 0; };
}

// Pauses the level and ends the pause menu with the given button.
Step PauseWith(int result)
{
    return [result]
    {
        if (gEngineData->handler != GameEventHandler)
            return false;
        EndNextMenu(result);
        Send(kEventKeyDown, WXK_ESCAPE);
        Send(kEventKeyUp, WXK_ESCAPE);
        return true;
    };
}

class FairPlayTest : public ::testing::Test
{
protected:
    void SetUp() override { CRandom::sGenericSeed = 11; }
    void TearDown() override
    {
        ClearScript();
        ResetQuit();
    }
};
} // namespace

// Restart in the pause menu ends the try as Abort would and deals the same board and queue again; a level
// chosen anew is another board.
TEST_F(FairPlayTest, RestartFromThePauseMenuDealsTheSameBoard)
{
    std::vector<TryStart> tries;
    SetScript({ NewTry(tries), PauseWith(kPausedRestartId), NewTry(tries), PauseWith(wxID_CANCEL) });
    GameConfig config = HardLevel();
    EXPECT_EQ(kLevelQuit, GamePlayLevel(config));
    ASSERT_TRUE(ScriptDone());
    ASSERT_EQ(2u, tries.size());
    EXPECT_EQ(tries[0].hash, tries[1].hash);
    EXPECT_EQ(tries[0].board, tries[1].board);

    SetScript({ NewTry(tries), PauseWith(wxID_CANCEL) });
    EXPECT_EQ(kLevelQuit, GamePlayLevel(config));
    ASSERT_EQ(3u, tries.size());
    EXPECT_NE(tries[0].board, tries[2].board);
}

// Through a lost level the count of stars left is the number of stars still in the disc after every burst;
// a click on the plate plays the same board again, and the pause menu shows the count.
TEST_F(FairPlayTest, StarsLeftFollowTheLevelAndTheLossPlateTriesAgain)
{
    std::vector<TryStart> tries;
    unsigned mismatches = 0, frames = 0;
    bool shot = false;
    bool plate = false;
    SetScript({ NewTry(tries),
        [&]
        {
            if (gEngineData->handler != GameEventHandler)
                return true;
            const GameState& state = *Current<GameState>();
            ++frames;
            if (state.stars_remaining != StarsInPlay(state))
                ++mismatches;
            if (!shot && state.bubbles_remaining < 40)
            {
                EXPECT_TRUE(SaveScreen("fair-stars-left"));
                shot = true;
            }
            if (state.dropper_count > 0 && state.dropper_queue[0].position >= 0.99)
                Send(kEventChar, config_get_control_fire());
            return false;
        },
        On(LossPlateEventHandler), Pause(30),
        [&]
        {
            plate = true;
            EXPECT_TRUE(SaveScreen("fair-loss-plate"));
            SendMouse(kEventMouseDown, 10, 10);
            SendMouse(kEventMouseUp, 10, 10);
            return true;
        },
        NewTry(tries), PauseWith(wxID_CANCEL) });
    GameConfig config = HardLevel();
    EXPECT_EQ(kLevelQuit, GamePlayLevel(config));
    ASSERT_TRUE(ScriptDone());
    EXPECT_TRUE(plate);
    EXPECT_GT(frames, 100u);
    EXPECT_EQ(0u, mismatches);
    ASSERT_EQ(2u, tries.size());
    EXPECT_EQ(tries[0].hash, tries[1].hash);
    EXPECT_EQ(tries[0].board, tries[1].board);
}

namespace
{
// Relative luminance of a colour in linear light, as seen with normal vision or simulated protanopia,
// deuteranopia or tritanopia (full severity).
double Luminance(const double rgb[3], int vision)
{
    static const double kSimulations[4][3][3] = {
        { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } },
        { { 0.152286, 1.052583, -0.204868 }, { 0.114503, 0.786281, 0.099216 },
            { -0.003882, -0.048116, 1.051998 } },
        { { 0.367322, 0.860646, -0.227968 }, { 0.280085, 0.672501, 0.047413 },
            { -0.011820, 0.042940, 0.968881 } },
        { { 1.255528, -0.076749, -0.178779 }, { -0.078411, 0.930809, 0.147602 },
            { 0.004733, 0.691367, 0.303900 } },
    };
    const double weights[3] = { 0.2126, 0.7152, 0.0722 };
    double y = 0;
    for (int i = 0; i < 3; ++i)
    {
        double c = 0;
        for (int j = 0; j < 3; ++j)
            c += kSimulations[vision][i][j] * rgb[j];
        y += weights[i] * std::min(1.0, std::max(0.0, c));
    }
    return y;
}

// Keeps a frame read back (bottom row first) as <name>.png in the screenshot folder, if one is set.
void SaveFrame(const std::string& rgb, int width, int height, const char* name)
{
    if (ScreenshotFolder().empty())
        return;
    wxImage image(width, height);
    for (int y = 0; y < height; ++y)
        std::copy(rgb.begin() + (size_t)(height - 1 - y) * width * 3,
            rgb.begin() + (size_t)(height - y) * width * 3, image.GetData() + (size_t)y * width * 3);
    image.SaveFile(ScreenshotFolder() + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

double Linear(unsigned char v)
{
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// How a symbol reads on one bubble: the pixels of its dark shape and, for each vision, the contrast
// between that shape and what is round it (its light rim and the bubble or the star).
struct SymbolReading
{
    int pixels = 0;
    double contrast[4] = {};
};

SymbolReading ReadSymbol(
    const std::string& with, const std::string& without, int width, int cx, int cy, int half)
{
    auto at = [&](const std::string& frame, int x, int y)
    { return (const unsigned char*)frame.data() + ((size_t)y * width + x) * 3; };
    auto grey = [](const unsigned char* p)
    { return 0.2126 * Linear(p[0]) + 0.7152 * Linear(p[1]) + 0.0722 * Linear(p[2]); };
    // The shape: what the symbol darkens to under half its ground's light.
    SymbolReading reading;
    double shape[3] = {}, round[3] = {};
    int minX = cx + half, maxX = cx - half, minY = cy + half, maxY = cy - half;
    std::vector<bool> inShape((2 * half + 1) * (2 * half + 1), false);
    for (int y = cy - half; y <= cy + half; ++y)
        for (int x = cx - half; x <= cx + half; ++x)
        {
            const unsigned char* p = at(with, x, y);
            if (!(grey(p) < 0.5 * grey(at(without, x, y))))
                continue;
            inShape[(y - cy + half) * (2 * half + 1) + (x - cx + half)] = true;
            ++reading.pixels;
            for (int k = 0; k < 3; ++k)
                shape[k] += Linear(p[k]);
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    if (reading.pixels == 0)
        return reading;
    // Round it: the rest of its box, two pixels wider on every side.
    int roundPixels = 0;
    for (int y = std::max(cy - half, minY - 2); y <= std::min(cy + half, maxY + 2); ++y)
        for (int x = std::max(cx - half, minX - 2); x <= std::min(cx + half, maxX + 2); ++x)
        {
            if (inShape[(y - cy + half) * (2 * half + 1) + (x - cx + half)])
                continue;
            ++roundPixels;
            for (int k = 0; k < 3; ++k)
                round[k] += Linear(at(with, x, y)[k]);
        }
    for (int k = 0; k < 3; ++k)
    {
        shape[k] /= reading.pixels;
        round[k] /= std::max(1, roundPixels);
    }
    for (int v = 0; v < 4; ++v)
    {
        const double a = Luminance(shape, v), b = Luminance(round, v);
        reading.contrast[v] = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
    }
    return reading;
}
} // namespace

// With the real art at the test screen's size, the symbol on a star's bubble is as large as on a plain one
// and stands out from what is round it as well (or at least at 4.5 : 1), for normal vision and the
// simulated colour deficiencies alike.
TEST(BubbleSymbolsOnStars, ReadAsWellAsOnPlainBubbles)
{
    std::unique_ptr<GameState> s(new GameState());
    CRandom random(3);
    GameConfig config {};
    config_set_bubble_symbols(1);
    GameDisplayInitState(*s, random, config);
    config_set_bubble_symbols(0);
    ASSERT_TRUE(s->symbols_texture && s->star_texture && s->bubble_texture);
    const CScreenSize size = KestrelEngine_GetSize();
    const double scale = 5 * size.height / 3;
    Texture* symbols = s->symbols_texture;
    const char* visions[4] = { "normal", "protanopia", "deuteranopia", "tritanopia" };
    for (unsigned char color = 1; color <= 12; ++color)
    {
        SCOPED_TRACE(int(color));
        std::string frames[2];
        for (int withSymbols = 0; withSymbols < 2; ++withSymbols)
        {
            s->symbols_texture = withSymbols ? symbols : nullptr;
            KestrelEngine_BeginFrame();
            kgl_clear_screen();
            kgl_ProjectionPushMatrix();
            kgl_ProjectionTranslate(size.width / 2, size.height / 2);
            kgl_ProjectionScale(scale);
            GameDrawBall(*s, color, CPoint(-0.1, 0), 1, false);
            GameDrawBall(*s, color, CPoint(0.1, 0), 1, true);
            kgl_ProjectionPopMatrix();
            int w, h;
            frames[withSymbols] = ReadFrame(w, h);
            if (withSymbols && color == 3)
                SaveFrame(frames[1], w, h, "fair-symbol-on-star");
            KestrelEngine_EndFrame();
        }
        const int half = (int)(0.02 * scale);
        const SymbolReading plain = ReadSymbol(
            frames[1], frames[0], size.width, size.width / 2 - (int)(0.1 * scale), size.height / 2, half);
        const SymbolReading star = ReadSymbol(
            frames[1], frames[0], size.width, size.width / 2 + (int)(0.1 * scale), size.height / 2, half);
        ASSERT_GT(plain.pixels, 20);
        EXPECT_GE(star.pixels, plain.pixels * 0.9);
        for (int v = 0; v < 4; ++v)
            EXPECT_GE(star.contrast[v], std::min(plain.contrast[v], 4.5))
                << visions[v] << ": " << star.contrast[v] << " on the star, " << plain.contrast[v]
                << " plain";
    }
    s->symbols_texture = symbols;
    GameDisplayFreeState(*s);
}
