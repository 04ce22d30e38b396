// Drawing of a level in play, and its images and sounds.
#pragma once

#include "ui/Geometry.h"

struct GameState;
struct GameConfig;
class CRandom;

// The twelve bubble colours (red, green, blue); colour number c is entry c - 1.
extern const double kBallColors[12][3];

// Turns mouse-delta mode on and loads the level's images and sounds into the state.
void GameDisplayInitState(GameState& state, CRandom& random, const GameConfig& config);

// Plays the sounds the logic requested (clearing the requests) and draws one frame of the level.
void GameDisplayDrawFrame(GameState& state);

// Draws one bubble of the given colour (0 draws nothing) at a position in the current frame.
void GameDrawBall(GameState& state, unsigned char color, CPoint position, double scale, bool star);

// Frees the level's images and sounds and turns mouse-delta mode off.
void GameDisplayFreeState(GameState& state);
