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

// Where DrawWrappedText puts a text: its lines, the height of each and the top of the first (above the
// box's top when the text is taller than the box).
struct WrappedTextLayout
{
    std::list<wxString> lines;
    int lineHeight = 0;
    int top = 0;
    int widest = 0; // the width of the widest line
};
// Wraps the text into the box as DrawWrappedText does, with the dc's font, and draws nothing.
WrappedTextLayout LayoutWrappedText(wxDC& dc, const wxString& text, int y, int width, int height);
// Draws the text wrapped into the box, vertically centred, each line centred or at the left.
void DrawWrappedText(wxDC* dc, const wxString& text, int x, int y, int width, int height, bool centred);
// Selects the largest font whose character height fits pixelHeight, between minPoints and maxPoints - 1.
void SetDcFontSize(wxDC* dc, int pixelHeight, int minPoints, int maxPoints);
// Selects the largest font whose character height fits pixelHeight, from 6 to 74 points.
void SetDcFontSize(wxDC* dc, int pixelHeight);
// Gives the window the font that fits pixelHeight.
void SetWindowFontSize(wxWindow* window, int pixelHeight);
// Where DrawCenteredTextLimited puts a line: the text's box and the font's size before and after the
// shrink that makes a text too wide fit.
struct CenteredTextLayout
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int chosenPoints = 0; // the size chosen for the pixel height
    int points = 0; // the size drawn with, smaller when the text had to shrink
};
// Selects the font DrawCenteredTextLimited draws the text with into the dc and says where it goes.
CenteredTextLayout LayoutCenteredTextLimited(
    wxDC* dc, int x, int y, int width, int height, const wxString& text, int pixelHeight, int rightReserve);
// Draws one line centred in the box, shrinking the font if it is too wide; returns the x just right of it.
int DrawCenteredTextLimited(
    wxDC* dc, int x, int y, int width, int height, const wxString& text, int pixelHeight, int rightReserve);
// Draws one line centred in the rectangle, shrinking the font if it is too wide; returns the x just right of
// it.
int DrawCenteredTextLimited(
    wxDC* dc, const CScreenRect& rect, const wxString& text, int pixelHeight, int rightReserve);
