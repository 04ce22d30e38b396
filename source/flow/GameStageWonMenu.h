// The stage-won screen: fireworks over the stage picture and "completed".
#pragma once

#include "StageWonSimulation.h"

#include <cstdint>

struct Bitmap;
struct Texture;
struct GameConfig;

// The fireworks and the pictures the screen draws them with.
struct WonStageMenuState : WonStageMenuSimulation
{
    Bitmap* bubble_bitmap;
    Texture* bubble_texture;
    Bitmap* star_bitmap;
    Texture* star_texture;
    Bitmap* stage_bitmap;
    Texture* stage_texture;
    Bitmap* completed_bitmap;
    Texture* completed_texture;
};

// Runs the fireworks until the show is over or the player dismisses it.
void GameRunStageWonMenu(GameConfig& config);

// Loads the four pictures of the show for the stage and makes their textures.
void StageWonLoadImages(WonStageMenuState& state, uint32_t stage);

// Frees the textures and pictures, each texture before its picture.
void StageWonFreeImages(WonStageMenuState& state);

// Draws one frame of the show.
void StageWonDrawFrame(WonStageMenuState& state);

namespace StageWonMenu
{
// Input handler of the screen: ends it on quit, mouse release or release of a dismiss key.
void MenuEventHandler(void* state, unsigned code, void* payload);
}
