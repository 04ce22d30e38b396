// The sounds' place and weight, read from what a frame of the level added.
#include "GameSoundCues.h"
#include "GameLogic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

std::unique_ptr<GameState> EmptyState()
{
    std::unique_ptr<GameState> state(new GameState());
    return state;
}

void Burst(GameState& state, double x, double y)
{
    GameState::PoppedBall& burst = state.bursts[state.burst_count++];
    burst.position = CPoint(x, y);
    burst.color = 1;
    burst.progress = 0.01;
}

// As the logic step does: every animation grows older, the finished ones are dropped in order.
void Age(GameState& state, double by)
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < state.burst_count; ++i)
    {
        state.bursts[i].progress += by;
        if (state.bursts[i].progress < 1)
            state.bursts[kept++] = state.bursts[i];
    }
    state.burst_count = kept;
    for (uint32_t i = 0; i < state.freed_star_count; ++i)
        state.freed_stars[i].progress += by;
}

} // namespace

TEST(GameSoundCues, PopGainGrowsWithTheBurstAndStopsAtSixDecibels)
{
    struct Case
    {
        uint32_t bubbles;
        double db;
    };
    for (const Case& c : { Case { 0, 0 }, Case { 1, 0 }, Case { 3, 0 }, Case { 6, 3 }, Case { 12, 6 },
             Case { 30, 6 }, Case { 64, 6 } })
        EXPECT_NEAR(20 * std::log10(GameSoundPopGain(c.bubbles)), c.db, 1e-9) << c.bubbles;
    EXPECT_EQ(GameSoundPopGain(3), 1.0); // the design's pop, untouched
}

TEST(GameSoundCues, PlacesFollowTheTurnedViewAndTheDropperIsCentred)
{
    auto state = EmptyState();
    const double aspect = 16.0 / 9.0;
    // Unturned: world x is screen x; the view's half width is 0.3 of the aspect.
    EXPECT_NEAR(GameSoundPan(*state, CPoint(0.15 * aspect, 0.1), aspect), 0.5, 1e-12);
    EXPECT_NEAR(GameSoundPan(*state, CPoint(-0.15 * aspect, -0.2), aspect), -0.5, 1e-12);
    EXPECT_EQ(GameSoundPan(*state, CPoint(5, 0), aspect), 1.0);
    EXPECT_EQ(GameSoundPan(*state, CPoint(-5, 0), aspect), -1.0);
    // A dropper a quarter turn round (on the world's right) brings that side up on top, the world's top
    // to the left.
    state->dropper_angle = 0.25;
    EXPECT_NEAR(GameSoundPan(*state, CPoint(0, 0.2), aspect), -0.2 / (0.3 * aspect), 1e-12);
    EXPECT_NEAR(GameSoundPan(*state, CPoint(-0.3, 0), aspect), 0.0, 1e-12);
    // The dropper, wherever it has turned, is at the top centre of the view.
    for (double angle : { 0.0, 0.1, 0.37, -0.8, 12.6 })
    {
        state->dropper_angle = angle;
        const CVector d = CreateRotatedVector(CVector(0, 1), kTwoPi * angle);
        EXPECT_NEAR(GameSoundPan(*state, CPoint(d.x * 0.4, d.y * 0.4), aspect), 0.0, 1e-12) << angle;
    }
    EXPECT_EQ(GameSoundPan(*state, CPoint(std::nan(""), 0), aspect), 0.0);
}

TEST(GameSoundCues, EachFrameCountsOnlyTheBurstsAndStarsItAdded)
{
    auto state = EmptyState();
    GameSoundTracker tracker {};
    const double aspect = 4.0 / 3.0, edge = 0.3 * aspect;

    GameSoundCues cues = GameSoundReadCues(*state, tracker, aspect);
    EXPECT_EQ(cues.new_bursts, 0u);
    EXPECT_EQ(cues.pop_gain, 1.0);

    // A group of six on the right.
    for (int i = 0; i < 6; ++i)
        Burst(*state, 0.5 * edge + 0.01 * i, 0.1);
    cues = GameSoundReadCues(*state, tracker, aspect);
    EXPECT_EQ(cues.new_bursts, 6u);
    EXPECT_NEAR(cues.pop_pan, 0.5 + 0.025 / edge, 1e-9);
    EXPECT_NEAR(20 * std::log10(cues.pop_gain), 3.0, 1e-9);

    // Next frame: they are older, nothing new.
    Age(*state, 0.1);
    cues = GameSoundReadCues(*state, tracker, aspect);
    EXPECT_EQ(cues.new_bursts, 0u);

    // Three on the left while the six still show, and a freed star on the left.
    Age(*state, 0.1);
    for (int i = 0; i < 3; ++i)
        Burst(*state, -edge, 0);
    GameState::FreedStar& star = state->freed_stars[state->freed_star_count++];
    star.position = CPoint(-0.5 * edge, 0);
    star.velocity = CVector(-0.08, 0);
    cues = GameSoundReadCues(*state, tracker, aspect);
    EXPECT_EQ(cues.new_bursts, 3u);
    EXPECT_EQ(cues.pop_pan, -1.0);
    EXPECT_EQ(cues.pop_gain, 1.0);
    EXPECT_EQ(cues.new_stars, 1u);
    EXPECT_NEAR(cues.star_pan, -0.5, 1e-9);

    // The star moves on and is not new again; once every burst has finished, a new one is new.
    state->freed_stars[0].position = CPoint(-0.6 * edge, 0.1);
    Age(*state, 0.05);
    cues = GameSoundReadCues(*state, tracker, aspect);
    EXPECT_EQ(cues.new_stars, 0u);
    EXPECT_EQ(cues.new_bursts, 0u);
    Age(*state, 1.0);
    EXPECT_EQ(state->burst_count, 0u);
    Burst(*state, 0, 0.2);
    cues = GameSoundReadCues(*state, tracker, aspect);
    EXPECT_EQ(cues.new_bursts, 1u);
    EXPECT_EQ(cues.pop_pan, 0.0);

    // Another level read with the same tracker starts afresh.
    auto other = EmptyState();
    Burst(*other, 0, 0.2);
    EXPECT_EQ(GameSoundReadCues(*other, tracker, aspect).new_bursts, 1u);
}
