// The level selection screen: a carousel of the ten levels of a stage.
#pragma once

#include "GameCarousel.h"
#include "ui/Geometry.h"

#include <cstdint>
#include <string>

struct Bitmap;
struct Texture;
struct GameConfig;
class CSprite;

// Everything the level screen keeps, after the carousel's shared fields; zero-filled at the start, the
// input handler's user data.
struct LevelMenuState : CarouselState
{
    Bitmap* picture_bitmap;
    Bitmap* grey_picture_bitmap;
    Texture* picture_texture;
    Texture* grey_picture_texture;
    Bitmap* numbers_bitmap;
    Texture* numbers_texture;
    Bitmap* label_bitmap;
    Texture* label_texture;
    Bitmap* text_bitmaps[10];
    Texture* text_textures[10];
    uint32_t stage;
    const int32_t* high_scores;
    // "Watch best run", shown below the buttons for a level whose best run is kept.
    Bitmap* watch_bitmap;
    Texture* watch_texture;
    CarouselState::Button watch_button;
    bool best_runs[10]; // the level has a best run kept
    bool watch_requested;
};

// Runs the level screen; true to play the level in front (written to config.level), false to abort.
bool GameRunLevelMenu(GameConfig& config);

// Draws digit 0..9 of the numbers picture over the rectangle (x0, y0)-(x1, y1).
void DrawDigit(LevelMenuState& state, unsigned char digit, double x0, double y0, double x1, double y1);

// The progress line of a level (empty for the next level to win); best times may be null.
std::string LevelMenuProgressText(
    unsigned stage, unsigned level, unsigned max_level, const int32_t* high_scores);

namespace LevelMenu
{
// Input handler of the level screen; user data is its LevelMenuState.
void MenuEventHandler(void* state, unsigned code, void* payload);
// Places the watch button below Abort and Continue, for the current canvas size.
void LayoutWatchButton(LevelMenuState& state);
}
