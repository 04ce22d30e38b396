// The tutorial: eight instruction plates over a fixed level in tutorial mode.
#pragma once

#include "TutorialSteps.h"

#include <string>

struct Bitmap;
struct Texture;

// The level and its steps, and the plate of the current step.
struct TutorialState : TutorialStepState
{
    Bitmap* text_bitmap;
    Texture* text_texture;
};

// The plate texts of steps 1 to 8, then null.
extern const char* const kTutorialStrings[9];

// The plate text of step 1..8 in the language in force, naming the keys bound to turning left and right
// and dropping (by the names the settings menu shows) where they are not the arrow keys and the space bar.
std::string TutorialPlateText(int step, int left, int right, int fire);

// Pixel height of the plates' font in the plate picture; larger than other printed text so that the plate
// reads well over the level.
const int kTutorialTextHeight = 22;

// Runs the tutorial to its end or until the player leaves it.
void GameRunTutorial();

// Replaces the plate with the one of the current step (none outside 1..8).
void UpdateTutorialStep(TutorialState& state);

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
