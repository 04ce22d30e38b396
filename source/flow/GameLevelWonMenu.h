// The level-won screen: a rain of bubbles round the stage picture, the level and its time.
#pragma once

#include "LevelWonSimulation.h"

#include <cstdint>

struct Bitmap;
struct Texture;
struct GameConfig;

// The rain and the pictures the screen draws it with.
struct WonLevelMenuState : WonLevelMenuSimulation
{
    Bitmap* bubble_bitmap;
    Texture* bubble_texture;
    Bitmap* picture_bitmap;
    Texture* picture_texture;
    Bitmap* numbers_bitmap;
    Texture* numbers_texture;
    Bitmap* label_bitmap;
    Texture* label_texture;
    Bitmap* completed_bitmap;
    Texture* completed_texture;
    Bitmap* symbols_bitmap; // the bubble symbols, loaded only when that setting is on
    Texture* symbols_texture;
};

// One cell of "text_numbers" placed on the screen: row and column of the cell, then its quad.
struct WonLevelMenuGlyph
{
    unsigned char row;
    unsigned char column;
    double x0, y0, x1, y1;
};

// Runs the screen until the player dismisses it or the rain has settled after 30 seconds.
void GameRunLevelWonMenu(GameConfig& config);

// Loads the five pictures of the screen (for the stage in the state) and makes their textures.
void LevelWonLoadImages(WonLevelMenuState& state);

// Frees the textures and pictures, each texture before its picture.
void LevelWonFreeImages(WonLevelMenuState& state);

// Draws digit (0..9) of "text_numbers" on the quad.
void DrawDigit(WonLevelMenuState& state, unsigned char digit, double x0, double y0, double x1, double y1);

// Draws the cell (row, column) of "text_numbers" on the quad.
void DrawDigit(WonLevelMenuState& state, unsigned char row, unsigned char column, double x0, double y0,
    double x1, double y1);

// Writes the label quad of the level (0-based) and the digits of its number into glyphs (room for
// 10); returns the number of digits.
unsigned LevelWonNumberLayout(uint32_t level, double label[4], WonLevelMenuGlyph* glyphs);

// Writes the glyphs of a time in seconds as m:ss into glyphs (room for 13); returns their count.
unsigned LevelWonTimeLayout(uint32_t seconds, WonLevelMenuGlyph* glyphs);

// Draws one frame of the screen.
void LevelWonDrawFrame(WonLevelMenuState& state);

namespace LevelWonMenu
{
// Bubble colours of the rain; colour number c is drawn with entry c.
extern const double (&kBallColors)[12][3];

// Input handler of the screen: closes it on quit, mouse release or release of a dismiss key.
void MenuEventHandler(void* state, unsigned code, void* payload);
}
