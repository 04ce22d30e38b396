// Trigonometric constants shared by the game. Each source file gets its own copies; the sines and
// cosines come from the math library at start-up, so they are exactly what it returns.
#pragma once

#include <cmath>

static const double kTwoPi = 6.283185307179586;

static const double kCos0 = 1.0;
static const double kCos30 = std::cos(3.141592653589793 / 6.0);
static const double kCos45 = std::cos(3.141592653589793 / 4.0);
static const double kCos60 = std::cos(3.141592653589793 / 3.0);
static const double kCos90 = std::cos(3.141592653589793 / 2.0); // about 6.1e-17, not zero

static const double kSin0 = 0.0;
static const double kSin30 = std::sin(3.141592653589793 / 6.0);
static const double kSin45 = std::sin(3.141592653589793 / 4.0);
static const double kSin60 = std::sin(3.141592653589793 / 3.0);
static const double kSin90 = std::sin(3.141592653589793 / 2.0);
