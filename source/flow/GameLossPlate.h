// The plate that tells a lost level so, over the level's last picture, before the level carousel.
#pragma once

struct GameState;
struct Bitmap;
struct Texture;

// How long the plate stays up unless the player skips it, in seconds.
const double kLossPlateSeconds = 2.5;
// How long it takes to fade in, in seconds.
const double kLossPlateFadeSeconds = 0.3;

// The plate's own state; zero-filled by its owner.
struct LossPlateState
{
    double time; // seconds the plate has been up
    bool done;
    bool key_pressed; // a key went down while the plate was up
    bool mouse_pressed; // the mouse button went down while the plate was up
    Bitmap* plate_bitmap;
    Texture* plate_texture;
    Bitmap* shade_bitmap; // plain white, drawn black and see-through over the level
    Texture* shade_texture;
};

// Shows the plate over the level until its time is up or the player skips it; the level's pictures must
// still be loaded.
void GameShowLossPlate(GameState& level);

// The plate's input: a key or the mouse button pressed and released on the plate skips it, as does the
// quit command. A key still held from play counts only once it is released after a press seen here.
void LossPlateEventHandler(void* state, unsigned code, void* payload);

// Loads the plate's pictures into the state; FreeImages frees them.
void LossPlateLoadImages(LossPlateState& state);
void LossPlateFreeImages(LossPlateState& state);

// Advances the plate by frameTime seconds; done once kLossPlateSeconds have passed.
void LossPlateRunLogic(LossPlateState& state, double frameTime);

// Draws the plate, dimming what is beneath it, in the current frame.
void LossPlateDraw(const LossPlateState& state);
