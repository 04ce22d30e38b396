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
    bool retry_pressed; // the try-again key went down while the plate was up
    bool retry; // the player asked to play the same board again
    Bitmap* plate_bitmap;
    Texture* plate_texture;
    Bitmap* shade_bitmap; // plain white, drawn black and see-through over the level
    Texture* shade_texture;
    Bitmap* hint_bitmap; // how to try again, white on see-through
    Texture* hint_texture;
    double hint_left, hint_right; // where the hint's letters begin and end, in fractions of its width
};

// The key that plays the lost board again from the plate (a key-down code: the upper-case letter).
const int kLossPlateRetryKey = 'R';
// What the plate says under its picture.
extern const char* const kLossPlateHint;

// Shows the plate over the level until its time is up or the player skips it; the level's pictures must
// still be loaded. True when the player asked to try the same board again.
bool GameShowLossPlate(GameState& level);

// The plate's input: the try-again key or the mouse button pressed and released on the plate ends it asking
// for the same board again; another key skips it, as does the quit command. A key still held from play
// counts only once it is released after a press seen here.
void LossPlateEventHandler(void* state, unsigned code, void* payload);

// Loads the plate's pictures into the state; FreeImages frees them.
void LossPlateLoadImages(LossPlateState& state);
void LossPlateFreeImages(LossPlateState& state);

// Advances the plate by frameTime seconds; done once kLossPlateSeconds have passed.
void LossPlateRunLogic(LossPlateState& state, double frameTime);

// Draws the plate, dimming what is beneath it, in the current frame.
void LossPlateDraw(const LossPlateState& state);
