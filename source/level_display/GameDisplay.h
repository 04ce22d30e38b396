// Drawing of a level in play, and its images and sounds.
#pragma once

#include "ui/Geometry.h"
#include "ui/Screen.h"

struct GameState;
struct GameConfig;
struct Texture;
struct LandingPrediction;
class CRandom;

// The twelve bubble colours (red, green, blue); colour number c is entry c - 1.
extern const double kBallColors[12][3];

// Decodes the pictures of a level on a thread of their own and keeps them until
// GameDisplayReleasePictures, so that a level entered meanwhile only has to upload them.
void GameDisplayPreparePictures();
// Forgets the pictures GameDisplayPreparePictures kept.
void GameDisplayReleasePictures();

// Turns mouse-delta mode on and loads the level's images and sounds into the state.
void GameDisplayInitState(GameState& state, CRandom& random, const GameConfig& config);

// Plays the sounds the logic requested (clearing the requests) and draws one frame of the level, with
// the landing mark where `mark` says (null draws none).
void GameDisplayDrawFrame(GameState& state, const LandingPrediction* mark = nullptr);

// Draws one bubble of the given colour (0 draws nothing) at a position in the current frame.
void GameDrawBall(GameState& state, unsigned char color, CPoint position, double scale, bool star);

// The cell of colour number color (1..12; larger numbers wrap as the colours do) in the picture
// "bubble_symbols", four cells to a row from the top left; false for colour 0, which has no symbol.
bool GameSymbolCell(unsigned char color, unsigned& column, unsigned& row);

// Draws the symbol of colour number color in white light on the square of half-size half round (x, y) of
// the current frame; nothing for a null texture or colour 0.
void GameDrawSymbol(const Texture* symbols, unsigned char color, double x, double y, double half);

// The width of value's digits as the level's counters draw them, in units of the screen frame.
double GameNumberWidth(unsigned value);

// Where the stars-left counter (the star picture, then the number) stands in a game of the given size, in
// units of the screen frame (the window's height is 0.6, its centre the origin).
CRect GameStarsLeftRect(const CScreenSize& size, unsigned stars);

// Frees the level's images and sounds and turns mouse-delta mode off.
void GameDisplayFreeState(GameState& state);
