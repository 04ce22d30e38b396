#include "GameSoundCues.h"

#include "GameLogic.h"

#include <algorithm>
#include <cmath>

double GameSoundPopGain(uint32_t bubbles)
{
    if (bubbles <= 3)
        return 1.0;
    const double db = std::min(6.0, 3.0 * std::log2(double(bubbles) / 3.0));
    return std::pow(10.0, db / 20.0);
}

double GameSoundPan(const GameState& state, const CPoint& point, double aspect)
{
    // The view turns the world by the dropper's angle so the dropper stays on top; a world unit spans
    // 5/3 of the view's height, so the half width is 0.3 of the aspect.
    const double angle = kTwoPi * state.dropper_angle;
    const double x = point.x * std::cos(angle) - point.y * std::sin(angle);
    const double half = 0.3 * (aspect > 0 ? aspect : 4.0 / 3.0);
    const double pan = x / half;
    return std::isfinite(pan) ? std::max(-1.0, std::min(pan, 1.0)) : 0.0;
}

namespace
{
// The index after the newest element seen at the last read (0 when it is gone or none was seen): the
// elements kept their order, and an old one only grows older.
template <typename Item, typename Key>
uint32_t FirstNew(
    const Item* items, uint32_t count, bool seen, const Key& key, double progress, Key (*keyOf)(const Item&))
{
    if (!seen)
        return 0;
    for (uint32_t i = count; i-- > 0;)
    {
        const Key k = keyOf(items[i]);
        if (k.x == key.x && k.y == key.y && items[i].progress >= progress)
            return i + 1;
    }
    return 0;
}

CPoint BurstKey(const GameState::PoppedBall& burst)
{
    return burst.position;
}

CVector StarKey(const GameState::FreedStar& star)
{
    return star.velocity;
}
} // namespace

GameSoundCues GameSoundReadCues(const GameState& state, GameSoundTracker& tracker, double aspect)
{
    if (tracker.state != &state)
        tracker = GameSoundTracker { &state, false, CPoint(), 0, false, CVector(), 0 };
    GameSoundCues cues { 0, 1.0, 0.0, 0, 0.0 };

    const uint32_t bursts = std::min<uint32_t>(state.burst_count, 64);
    const uint32_t firstBurst = FirstNew(
        state.bursts, bursts, tracker.has_burst, tracker.burst_position, tracker.burst_progress, BurstKey);
    double sum = 0;
    for (uint32_t i = firstBurst; i < bursts; ++i)
        sum += GameSoundPan(state, state.bursts[i].position, aspect);
    cues.new_bursts = bursts - firstBurst;
    if (cues.new_bursts > 0)
        cues.pop_pan = sum / cues.new_bursts;
    cues.pop_gain = GameSoundPopGain(cues.new_bursts);
    tracker.has_burst = bursts > 0;
    if (bursts > 0)
    {
        tracker.burst_position = state.bursts[bursts - 1].position;
        tracker.burst_progress = state.bursts[bursts - 1].progress;
    }

    const uint32_t stars = std::min<uint32_t>(state.freed_star_count, 16);
    const uint32_t firstStar = FirstNew(
        state.freed_stars, stars, tracker.has_star, tracker.star_velocity, tracker.star_progress, StarKey);
    sum = 0;
    for (uint32_t i = firstStar; i < stars; ++i)
        sum += GameSoundPan(state, state.freed_stars[i].position, aspect);
    cues.new_stars = stars - firstStar;
    if (cues.new_stars > 0)
        cues.star_pan = sum / cues.new_stars;
    tracker.has_star = stars > 0;
    if (stars > 0)
    {
        tracker.star_velocity = state.freed_stars[stars - 1].velocity;
        tracker.star_progress = state.freed_stars[stars - 1].progress;
    }
    return cues;
}
