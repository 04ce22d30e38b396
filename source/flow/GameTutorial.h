// The tutorial: eight instruction plates over a fixed level in tutorial mode.
#pragma once

#include "GameLogic.h"
#include "ui/Geometry.h"

#include <cstdint>

struct Bitmap;
struct Texture;
class CRandom;

// A level's state followed by the tutorial's own fields, so every level function works on it.
struct TutorialState : GameState
{
    bool quit; // leave the tutorial
    bool run_logic; // the logic step runs (false until the player first continues)
    bool continue_pressed; // Return or keypad Enter released since the last frame
    bool clicked; // mouse button released since the last frame
    uint32_t step; // 0..9
    Bitmap* text_bitmap;
    Texture* text_texture;
    bool show_line; // line from the plate to target
    bool show_squares; // squares round target in the world
    CPoint target; // screen units for the line, world units for the squares
};

// The plate texts of steps 1 to 8, then null.
extern const char* const kTutorialStrings[9];

// Pixel height of the plates' font in the plate picture; larger than other printed text so that the plate
// reads well over the level.
const int kTutorialTextHeight = 22;

// Seed of the tutorial's level; it must always be the same level.
const int kTutorialSeed = 107;

// Runs the tutorial to its end or until the player leaves it.
void GameRunTutorial();

// Builds the tutorial's level in a zero-filled state from the generator (seeded kTutorialSeed) and
// puts it into tutorial mode; the display is initialised separately.
void TutorialInitState(TutorialState& state, CRandom& random);

// Applies the step rules once for this frame; returns true when the step changed (the plate must
// then be replaced with UpdateTutorialStep).
bool TutorialAdvanceStep(TutorialState& state);

// One frame without drawing: the step rules, then the logic if it runs, then the frame's clicks
// and continues are consumed; returns true when the step changed.
bool TutorialRunFrame(TutorialState& state, CRandom& random, double frameTime);

// Replaces the plate with the one of the current step (none outside 1..8).
void UpdateTutorialStep(TutorialState& state);

// True if a ball in play has its centre within 0.01 of target.
bool IsTutorialBallPresent(TutorialState& state);

// Where the plate is drawn, in units of the window's shorter side from its centre, y up.
struct TutorialPlateRect
{
    double left, bottom, right, top;
};

// The plate's place on a window of the given size: large enough to read, clear of the dropper.
TutorialPlateRect TutorialPlacePlate(int width, int height);

// Draws the marks and the plate over the level.
void TutorialDrawOverlay(TutorialState& state);

namespace Tutorial
{
// Input handler of the tutorial (the level's handler of the same name is the session's).
void GameEventHandler(void* state, unsigned code, void* payload);
}
