// Text drawn once into engine bitmaps for the OpenGL screens.
#pragma once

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
