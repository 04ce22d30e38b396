// The level-won screen: a rain of bubbles round the stage picture, the level and its time.
#pragma once

#include "ui/Geometry.h"

#include <cstdint>

struct Bitmap;
struct Texture;
struct GameConfig;
class CRandom;
class CKestrelCollisions;

// Half-size of a rain ball's collision box; the basis of its link distance.
const double kMenuBallTouchingRadius = 0.06733333333333333;
// Drawn and colliding radius of a rain ball.
const double kMenuBallRadius = 1.0 / 15.0;

// The pegs, (x, y, radius), that together fill the outline of the stage picture.
extern const double kWallPositions[13][3];

struct WonLevelMenuState
{
    struct Ball
    {
        CPoint position;
        CVector velocity;
        CVector smoothed_velocity; // running blend of the velocity, for the rest test
        uint8_t color; // 0 .. color_count - 1
        bool resting; // frozen for good
        uint32_t neighbor_count;
        Ball* neighbors[6];
        bool touching[3]; // left wall, right wall, floor
        const double* peg; // the kWallPositions entry it touches, or null
        uint32_t collision_id;
        bool queued;
        uint32_t visits;
    };

    enum
    {
        kMaxBalls = 512,
        kPegCount = 13
    };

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
    uint32_t stage;
    uint32_t level;
    uint32_t ball_count;
    Ball balls[kMaxBalls];
    uint32_t wall_ids[3];
    double screen_time;
    double spawn_timer;
    bool done;
    double x_extent;
    double y_extent;
    uint32_t level_time;
    uint32_t color_count;
    CKestrelCollisions* collisions;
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

// Fills a zero-filled state from the session and a window of (width, height) pixels and builds its
// broadphase with every ball, wall and peg; free it with LevelWonFreeState.
void LevelWonInitState(WonLevelMenuState& state, const GameConfig& config, int width, int height);

// Loads the five pictures of the screen (for the stage in the state) and makes their textures.
void LevelWonLoadImages(WonLevelMenuState& state);

// Frees the textures and pictures, each texture before its picture.
void LevelWonFreeImages(WonLevelMenuState& state);

// Destroys the broadphase of the state (textures are freed by the screen itself).
void LevelWonFreeState(WonLevelMenuState& state);

// Advances the rain by frameTime seconds.
void MenuRunLogic(WonLevelMenuState& state, CRandom& random, double frameTime);

// Spreads impacts from the listed balls through their contacts; list has room for 512 entries.
void PropogateCollisions(
    WonLevelMenuState& state, WonLevelMenuState::Ball** list, unsigned count, bool settle);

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
