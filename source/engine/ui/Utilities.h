// Text helpers: word wrapping, wrapped and centred drawing, fonts by pixel height.
#pragma once

#include "ui/Screen.h"

#include <list>
#include <map>

#include <wx/font.h>
#include <wx/string.h>

class wxDC;
class wxWindow;

// Fonts chosen by SetDcFontSize, by requested pixel height.
std::map<int, wxFont>& GetCachedFonts();

// Appends the lines of the text wrapped to the pixel width, as measured on the dc.
void WordWrapText(wxDC& dc, const wxString& text, int width, std::list<wxString>& lines);
// Draws the text wrapped into the box, vertically centred, each line centred or at the left.
void DrawWrappedText(wxDC* dc, const wxString& text, int x, int y, int width, int height, bool centred);
// Selects the largest font whose character height fits pixelHeight, between minPoints and maxPoints - 1.
void SetDcFontSize(wxDC* dc, int pixelHeight, int minPoints, int maxPoints);
// Selects the largest font whose character height fits pixelHeight, from 6 to 74 points.
void SetDcFontSize(wxDC* dc, int pixelHeight);
// Gives the window the font that fits pixelHeight.
void SetWindowFontSize(wxWindow* window, int pixelHeight);
// Draws one line centred in the box, shrinking the font if it is too wide; returns the x just right of it.
int DrawCenteredTextLimited(
    wxDC* dc, int x, int y, int width, int height, const wxString& text, int pixelHeight, int rightReserve);
// Draws one line centred in the rectangle, shrinking the font if it is too wide; returns the x just right of
// it.
int DrawCenteredTextLimited(
    wxDC* dc, const CScreenRect& rect, const wxString& text, int pixelHeight, int rightReserve);
