/*
 * Measures and places text on a wxDC. Wrapped text goes through WordWrapText, whose lines
 * LayoutWrappedText turns into a line height and a centred top for DrawWrappedText to paint. A
 * single line gets its font from SetDcFontSize, which searches point sizes and shares its results
 * through the map of GetCachedFonts, and is then shrunk to the box's width if need be. Measuring
 * depends on the font selected in the dc, so that must be set before wrapping or drawing.
 */
#include <wx/wx.h>

#include "ui/Utilities.h"

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/gdicmn.h>
#include <wx/window.h>

#include <algorithm>
#include <vector>

std::map<int, wxFont>& GetCachedFonts()
{
    // Allocated once and never deleted, so no wxFont destructor runs during static destruction,
    // when wxWidgets may already have shut down.
    static std::map<int, wxFont>* sCachedFonts = new std::map<int, wxFont>();
    return *sCachedFonts;
}

void WordWrapText(wxDC& dc, const wxString& text, int width, std::list<wxString>& lines)
{
    // The added space closes the last word like any other, and makes an empty text yield one line
    // instead of none.
    const wxString copy = text + " ";
    wxArrayInt extents;
    dc.GetPartialTextExtents(copy, extents);
    const size_t length = copy.length();
    // Some fonts may leave the extents short; measure what is missing directly.
    while (extents.size() < length)
        extents.push_back(dc.GetTextExtent(copy.Left(extents.size() + 1)).GetWidth());

    size_t pos = 0;
    while (pos < length)
    {
        // Extents are cumulative from the start of the text, so the line's limit is the width
        // before pos plus the box's width.
        const int start = pos == 0 ? 0 : extents[pos - 1];
        size_t end = pos + 1;
        bool inclusive = true;
        bool afterSpace = false;
        bool noBreakYet = true;
        // After a space one more character is examined even past the limit, so a newline there
        // ends this line instead of adding an empty one.
        for (size_t i = pos; i < length && (afterSpace || extents[i] < start + width); ++i)
        {
            const wxUniChar c = copy[i];
            if (c == ' ')
            {
                end = i;
                inclusive = false;
                noBreakYet = false;
                afterSpace = true;
            }
            else if (c == '\n')
            {
                end = i;
                inclusive = false;
                noBreakYet = false;
                afterSpace = false;
                break;
            }
            else
            {
                // Until a space is met the break follows each fitting character, which splits an
                // overlong word: at 10 pixels a character and width 35, "abcd" gives "abc" and
                // "d".
                if (noBreakYet)
                {
                    end = i;
                    inclusive = true;
                }
                afterSpace = false;
            }
        }
        size_t count = end - pos + (inclusive ? 1 : 0);
        // When not even one character fits, end keeps its initial pos + 1, which can lie past the
        // text.
        if (pos + count > length)
            count = length - pos;
        lines.push_back(copy.Mid(pos, count));
        // Skips the space or newline broken at, or moves past the last character taken; pos grows
        // either way, so the loop ends.
        pos = end + 1;
    }
}

WrappedTextLayout LayoutWrappedText(wxDC& dc, const wxString& text, int y, int width, int height)
{
    WrappedTextLayout layout;
    WordWrapText(dc, text, width, layout.lines);
    // The line height is that of the text measured as one line.
    wxString oneLine = text;
    oneLine.Replace("\n", " ");
    layout.lineHeight = dc.GetTextExtent(oneLine.empty() ? wxString(" ") : oneLine).GetHeight();
    // Three lines of 20 in a height of 50 start at y - 5.
    layout.top = y + (height - int(layout.lines.size()) * layout.lineHeight) / 2;
    for (const wxString& line : layout.lines)
        layout.widest = std::max(layout.widest, dc.GetTextExtent(line).GetWidth());
    return layout;
}

void DrawWrappedText(wxDC* dc, const wxString& text, int x, int y, int width, int height, bool centred)
{
    const WrappedTextLayout layout = LayoutWrappedText(*dc, text, y, width, height);
    int top = layout.top;
    for (const wxString& line : layout.lines)
    {
        const int left = centred ? x + (width - dc->GetTextExtent(line).GetWidth()) / 2 : x;
        dc->DrawText(line, left, top);
        top += layout.lineHeight;
    }
}

void SetDcFontSize(wxDC* dc, int pixelHeight, int minPoints, int maxPoints)
{
    std::map<int, wxFont>& cache = GetCachedFonts();
    // The key is the height alone, so a cached font is used whatever bounds are passed.
    const auto found = cache.find(pixelHeight);
    if (found != cache.end())
    {
        dc->SetFont(found->second);
        return;
    }
    wxFont font(*wxNORMAL_FONT);
    int lo = minPoints;
    int hi = maxPoints;
    // Bisects with hi exclusive; lo is either minPoints, itself never measured, or a size found to
    // fit.
    while (hi > lo + 1)
    {
        const int mid = (lo + hi) / 2;
        font.SetPointSize(mid);
        dc->SetFont(font);
        const int height = dc->GetCharHeight();
        if (height < pixelHeight)
            lo = mid;
        else if (height > pixelHeight)
            hi = mid;
        else
            lo = hi = mid;
    }
    // The last size tried may have been too tall, so lo is selected again.
    font.SetPointSize(lo);
    dc->SetFont(font);
    cache[pixelHeight] = font;
}

void SetDcFontSize(wxDC* dc, int pixelHeight)
{
    SetDcFontSize(dc, pixelHeight, 6, 75);
}

void SetWindowFontSize(wxWindow* window, int pixelHeight)
{
    wxClientDC dc(window);
    SetDcFontSize(&dc, pixelHeight, 6, 75);
    window->SetFont(dc.GetFont());
}

CenteredTextLayout LayoutCenteredTextLimited(
    wxDC* dc, int x, int y, int width, int height, const wxString& text, int pixelHeight, int rightReserve)
{
    SetDcFontSize(dc, pixelHeight, 6, 75);
    CenteredTextLayout layout;
    layout.chosenPoints = layout.points = dc->GetFont().GetPointSize();
    wxCoord textWidth = 0, textHeight = 0;
    dc->GetTextExtent(text, &textWidth, &textHeight);
    if (textWidth > width)
    {
        wxFont font = dc->GetFont();
        // A 20-point text 300 wide in a width of 200 becomes 13 points; the floor of 1 guards
        // against a size of zero.
        font.SetPointSize(std::max(1, width * font.GetPointSize() / textWidth));
        dc->SetFont(font);
        dc->GetTextExtent(text, &textWidth, &textHeight);
        // Text does not scale quite in proportion to its size (hinting, kerning): what still runs over
        // shrinks a point at a time, so that nothing is cut at the box's edge.
        while (textWidth > width && font.GetPointSize() > 1)
        {
            font.SetPointSize(font.GetPointSize() - 1);
            dc->SetFont(font);
            dc->GetTextExtent(text, &textWidth, &textHeight);
        }
        layout.points = font.GetPointSize();
    }
    // The reserve shifts the line left by half its amount: width 200, text 100 and reserve 20 give
    // x + 40.
    layout.left = x + (width - textWidth - rightReserve) / 2;
    layout.top = y + (height - textHeight) / 2;
    layout.width = textWidth;
    layout.height = textHeight;
    return layout;
}

int DrawCenteredTextLimited(
    wxDC* dc, int x, int y, int width, int height, const wxString& text, int pixelHeight, int rightReserve)
{
    const CenteredTextLayout layout
        = LayoutCenteredTextLimited(dc, x, y, width, height, text, pixelHeight, rightReserve);
    // Relies on the layout call having left the final, possibly shrunken font selected in the dc.
    dc->DrawText(text, layout.left, layout.top);
    return layout.left + layout.width;
}

int DrawCenteredTextLimited(
    wxDC* dc, const CScreenRect& rect, const wxString& text, int pixelHeight, int rightReserve)
{
    return DrawCenteredTextLimited(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
        text, pixelHeight, rightReserve);
}
