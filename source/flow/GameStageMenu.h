// The stage selection screen: a carousel of the tutorial and the four stages.
#pragma once

#include "GameCarousel.h"
#include "ui/Geometry.h"

#include <cstdint>
#include <string>

struct Bitmap;
struct Texture;
struct GameConfig;
class CSprite;

// Everything the stage screen keeps, after the carousel's shared fields; zero-filled at the start, the
// input handler's user data.
struct StageMenuState : CarouselState
{
    CSprite* stage_sprite;
    Texture* stage_textures[5];
    Bitmap* text_bitmaps[5];
    Texture* text_textures[5];
};

// Runs the stage screen; true to continue with the entry in front (written to config), false to abort.
bool GameRunStageMenu(GameConfig& config);

// The progress line under stage index 0..3 for the furthest level unlocked.
std::string StageMenuProgressText(unsigned stage, unsigned max_level);

namespace StageMenu
{
// Input handler of the stage screen; user data is its StageMenuState.
void MenuEventHandler(void* state, unsigned code, void* payload);
}
