// Text drawn once into engine bitmaps for the OpenGL screens.
#pragma once

#include <vector>

#include <wx/string.h>

struct Bitmap;

// Pixel height of the font LoadBitmapResourceWithText prints with unless told otherwise.
const int kPictureTextHeight = 20;

// A new 256 x 64 bitmap of the "button" picture with the label centred on it in black; caller frees it.
// On a scaled desktop both sizes are times the engine's pixel scale.
Bitmap* CreateButtonBitmap(const char* label);

// A new width x height bitmap of one line of white text on black, smoothed by drawing at twice the size;
// null for a zero size. On a scaled desktop both sizes are times the engine's pixel scale.
Bitmap* CreateTextBitmap(const char* text, unsigned width, unsigned height);

// A new bitmap of the picture with the text wrapped in black into the box given as fractions of its size;
// the picture's transparency is kept; the font is textHeight pixels high. Null when the picture does not
// load.
Bitmap* LoadBitmapResourceWithText(const char* name, const char* text, double left, double top, double width,
    double height, int textHeight = kPictureTextHeight);

// How a text sits in one of the pictures above, in the picture's own pixels (a line's at twice its size):
// the box the text must stay in, the text as drawn there (a wrapped text: its widest line and all its
// lines), and how far it had to shrink to fit (1: drawn at the size asked for).
struct PictureTextFit
{
    int boxWidth = 0;
    int boxHeight = 0;
    int textWidth = 0;
    int textHeight = 0;
    double shrink = 1;
    std::vector<wxString> lines;
};
// The label as CreateButtonBitmap draws it.
PictureTextFit FitButtonLabel(const char* label);
// The text as CreateTextBitmap draws it.
PictureTextFit FitTextLine(const char* text, unsigned width, unsigned height);
// The text as LoadBitmapResourceWithText draws it; nothing (a 0 x 0 box) when the picture does not load.
PictureTextFit FitPictureText(const char* name, const char* text, double left, double top, double width,
    double height, int textHeight = kPictureTextHeight);
