// The stage selection screen: a carousel of the tutorial, the four stages and the daily level.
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
    Texture* stage_textures[6]; // the sprite's five cards, then the daily card
    Bitmap* text_bitmaps[6];
    Texture* text_textures[6];
    Bitmap* daily_bitmap; // the daily card with today's date written on it
    // "Watch best run", shown below the buttons with the daily card in front when today's best run is kept.
    Bitmap* watch_bitmap;
    Texture* watch_texture;
    CarouselState::Button watch_button;
    bool daily_best_run; // today's daily level has a best run kept
    bool watch_requested;
};

// The carousel's entries: the tutorial, the four stages, then the daily level.
const unsigned kStageMenuEntryCount = 6;
const unsigned kStageMenuDailyEntry = 5;

// Runs the stage screen; true to continue with the entry in front (written to config), false to abort.
bool GameRunStageMenu(GameConfig& config);

// The line under the daily card: today's best time (whole seconds, 0 = not won today) and the streak.
std::string StageMenuDailyText(uint32_t best_today, uint32_t streak);

// The progress line under stage index 0..3 for the furthest level unlocked.
std::string StageMenuProgressText(unsigned stage, unsigned max_level);

namespace StageMenu
{
// Input handler of the stage screen; user data is its StageMenuState.
void MenuEventHandler(void* state, unsigned code, void* payload);
}
