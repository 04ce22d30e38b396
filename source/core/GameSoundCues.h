// Where and how big the sounds of a level's frame are: read from the bursts and freed stars that the
// frame added, so the simulation itself is untouched.
#pragma once

#include <cstdint>

#include "ui/Geometry.h"

struct GameState;

// What the display remembers of the last frame it read: the newest burst and freed star it had seen.
struct GameSoundTracker
{
    const GameState* state; // the level last read; another level starts afresh
    bool has_burst;
    CPoint burst_position; // a burst stays where its bubble was
    double burst_progress;
    bool has_star;
    CVector star_velocity; // a freed star keeps the velocity it was freed with
    double star_progress;
};

// The sounds of one frame, beyond the design's once-a-frame requests.
struct GameSoundCues
{
    uint32_t new_bursts; // bubbles burst since the last frame read
    double pop_gain; // 1 for a burst of three or fewer, more for bigger ones
    double pop_pan; // where the frame's bursts are across the view: -1 left edge, +1 right edge
    uint32_t new_stars;
    double star_pan;
};

// The gain of the pop for a frame that burst `bubbles`: 3 dB for each doubling past three, at most 6 dB.
double GameSoundPopGain(uint32_t bubbles);
// Where a world point is across the view, -1 at the left edge to +1 at the right, clamped; `aspect` is
// the view's width over its height.
double GameSoundPan(const GameState& state, const CPoint& point, double aspect);
// Reads the bursts and freed stars the state gained since the tracker's last read, and remembers the
// newest of each; a zero-filled tracker reads everything as new.
GameSoundCues GameSoundReadCues(const GameState& state, GameSoundTracker& tracker, double aspect);
