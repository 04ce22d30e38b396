// Loading PNG resources and resampling images.
#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

#include <string>
#include <vector>

// The file of an image resource: "<resources>/<lang>/<name>.png" when the language in force has its own
// version of the picture, else "<resources>/<name>.png".
wxString GetPngResourcePath(const char* name);
// Loads a PNG resource; not valid when the file is missing or damaged.
wxImage LoadPngImage(const char* name);
// True when the PNG resource is whole: a header with a size, pixel data, an end, and every chunk's
// checksum right. Nothing is decoded.
bool CheckPngImage(const char* name);
// Decodes the PNG resources on a thread of their own, so that a screen that shows them later need not:
// until ReleasePngImages, LoadPngImage of any of them gives the picture decoded then (waiting for it
// if it is not ready yet). Main thread only, as are the calls below.
void KeepPngImages(const std::vector<std::string>& names);
// Forgets the pictures kept by KeepPngImages, once its thread is done.
void ReleasePngImages();
// Loads a PNG resource as a bitmap, unscaled; not valid when it does not load.
wxBitmap LoadPngBitmap(const char* name);
// Loads a PNG resource scaled to width x height (a negative side keeps the proportions); invalid if it does
// not load.
wxBitmap LoadScaledPngBitmap(const char* name, int width, int height);
// Loads a PNG resource scaled to the largest proportional size inside the box; invalid if it does not load.
wxBitmap LoadFitPngBitmap(const char* name, int maxWidth, int maxHeight);
// Resamples the image to the new size (a negative side keeps the proportions); the source is unchanged.
wxImage UtilityScaleImage(const wxImage& source, int newWidth, int newHeight);
