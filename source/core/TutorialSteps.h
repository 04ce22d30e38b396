// The tutorial's steps over its fixed level: what each plate waits for and what it sets up for the
// next. Headless; the screen draws the plates and marks and feeds the input.
#pragma once

#include "GameLogic.h"
#include "ui/Geometry.h"

#include <cstdint>

class CRandom;

// A level's state followed by the tutorial's step fields, so every level function works on it; the
// screen's record adds the plate's picture.
struct TutorialStepState : GameState
{
    bool quit; // leave the tutorial
    bool run_logic; // the logic step runs (false until the player first continues)
    bool continue_pressed; // Return or keypad Enter released since the last frame
    bool clicked; // mouse button released since the last frame
    uint32_t step; // 0..9
    bool show_line; // line from the plate to target
    bool show_squares; // squares round target in the world
    CPoint target; // screen units for the line, world units for the squares
};

// Seed of the tutorial's level; it must always be the same level.
const int kTutorialSeed = 107;

// The tutorial view starts close in, so the first plates can point at the dropper and the disc.
const double kTutorialDropperDistance = 0.1885827471101601;

// Builds the tutorial's level in a zero-filled state from the generator (seeded kTutorialSeed) and
// puts it into tutorial mode; the display is initialised separately.
void TutorialInitState(TutorialStepState& state, CRandom& random);

// Applies the step rules once for this frame; returns true when the step changed (the screen must
// then replace the plate).
bool TutorialAdvanceStep(TutorialStepState& state);

// One frame without drawing: the step rules, then the logic if it runs, then the frame's clicks
// and continues are consumed; returns true when the step changed.
bool TutorialRunFrame(TutorialStepState& state, CRandom& random, double frameTime);

// True if a ball in play has its centre within 0.01 of target.
bool IsTutorialBallPresent(TutorialStepState& state);
