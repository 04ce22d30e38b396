#include "KestrelUtilityText.h"

#include "KestrelEngine.h"
#include "ui/Image.h"
#include "ui/Screen.h"
#include "ui/Utilities.h"

#include <cstring>
#include <wx/dcmemory.h>

namespace
{
const int kButtonWidth = 256;
const int kButtonHeight = 64;

// The label's box on a button picture: inset on every side by a tenth of the height.
CScreenRect ButtonTextBox(int width, int height)
{
    const int inset = height / 10;
    return CScreenRect(inset, inset, width - 2 * inset, height - 2 * inset);
}

// The line's box on the twice-sized canvas of a text picture.
CScreenRect LineTextBox(int doubledWidth, int doubledHeight)
{
    return CScreenRect(2, 2, doubledWidth - 4, doubledHeight - 4);
}

PictureTextFit CenteredFit(wxDC& dc, const CScreenRect& box, const wxString& text)
{
    const int height = box.bottom - box.top;
    const CenteredTextLayout layout
        = LayoutCenteredTextLimited(&dc, box.left, box.top, box.right - box.left, height, text, height, 0);
    PictureTextFit fit;
    fit.boxWidth = box.right - box.left;
    fit.boxHeight = height;
    fit.textWidth = layout.width;
    fit.textHeight = layout.height;
    fit.shrink = layout.chosenPoints > 0 ? double(layout.points) / layout.chosenPoints : 1;
    fit.lines.push_back(text);
    return fit;
}
} // namespace

Bitmap* CreateButtonBitmap(const char* label)
{
    // Callers draw it at a size of their own: on a scaled desktop it is made that much larger, so
    // that its text stays sharp.
    const int scale = int(KestrelEngine_GetPixelScale());
    const int width = kButtonWidth * scale;
    const int height = kButtonHeight * scale;
    wxBitmap picture = LoadScaledPngBitmap("button", width, height);
    // Without the artwork the label still gets a bitmap of the promised size.
    if (!picture.IsOk())
        picture = wxBitmap(wxImage(width, height, true));
    {
        wxMemoryDC dc(picture);
        dc.SetTextForeground(*wxBLACK);
        const CScreenRect box = ButtonTextBox(width, height);
        DrawCenteredTextLimited(&dc, box, wxString::FromUTF8(label), box.bottom - box.top, 0);
        dc.SelectObject(wxNullBitmap);
    }
    return KestrelEngine_CreateBitmap(picture.ConvertToImage());
}

Bitmap* CreateTextBitmap(const char* text, unsigned width, unsigned height)
{
    if (width == 0 || height == 0)
        return nullptr;
    // Drawn over a quad of the caller's size: on a scaled desktop the bitmap has as many pixels as
    // the quad covers on the screen.
    const unsigned scale = KestrelEngine_GetPixelScale();
    width *= scale;
    height *= scale;
    int w2 = static_cast<int>(2 * width);
    int h2 = static_cast<int>(2 * height);
    // Drawn at twice the size and halved, which smooths the glyph edges. No alpha plane: the
    // antialiased edges must blend into the black, since the texture made of it is opaque.
    wxBitmap canvas(w2, h2, 24);
    {
        wxMemoryDC dc(canvas);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        dc.SetTextForeground(*wxWHITE);
        const CScreenRect box = LineTextBox(w2, h2);
        DrawCenteredTextLimited(&dc, box, wxString::FromUTF8(text), h2 - 4, 0);
        dc.SelectObject(wxNullBitmap);
    }
    wxImage reduced
        = UtilityScaleImage(canvas.ConvertToImage(), static_cast<int>(width), static_cast<int>(height));
    return KestrelEngine_CreateBitmap(reduced);
}

Bitmap* LoadBitmapResourceWithText(
    const char* name, const char* text, double left, double top, double width, double height, int textHeight)
{
    wxBitmap picture = LoadPngBitmap(name);
    if (!picture.IsOk())
        return nullptr;
    wxImage clean = picture.ConvertToImage();
    int w = picture.GetWidth();
    int h = picture.GetHeight();
    {
        wxMemoryDC dc(picture);
        dc.SetTextForeground(*wxBLACK);
        SetDcFontSize(&dc, textHeight);
        DrawWrappedText(&dc, wxString::FromUTF8(text), static_cast<int>(w * left), static_cast<int>(h * top),
            static_cast<int>(w * width), static_cast<int>(h * height), false);
        dc.SelectObject(wxNullBitmap);
    }
    wxImage result = picture.ConvertToImage();
    // The text must not change the picture's transparency.
    if (clean.HasAlpha() && result.HasAlpha() && clean.GetWidth() == result.GetWidth()
        && clean.GetHeight() == result.GetHeight())
        std::memcpy(result.GetAlpha(), clean.GetAlpha(), static_cast<size_t>(w) * static_cast<size_t>(h));
    return KestrelEngine_CreateBitmap(result);
}

PictureTextFit FitButtonLabel(const char* label)
{
    const int scale = int(KestrelEngine_GetPixelScale());
    wxBitmap scratch(kButtonWidth * scale, kButtonHeight * scale, 24);
    wxMemoryDC dc(scratch);
    return CenteredFit(
        dc, ButtonTextBox(kButtonWidth * scale, kButtonHeight * scale), wxString::FromUTF8(label));
}

PictureTextFit FitTextLine(const char* text, unsigned width, unsigned height)
{
    const int scale = int(KestrelEngine_GetPixelScale());
    const int w2 = int(2 * width) * scale, h2 = int(2 * height) * scale;
    wxBitmap scratch(w2, h2, 24);
    wxMemoryDC dc(scratch);
    return CenteredFit(dc, LineTextBox(w2, h2), wxString::FromUTF8(text));
}

PictureTextFit FitPictureText(
    const char* name, const char* text, double, double top, double width, double height, int textHeight)
{
    // Where the box starts across the picture moves the text, not how it fits.
    PictureTextFit fit;
    const wxImage picture = LoadPngImage(name);
    if (!picture.IsOk())
        return fit;
    const int w = picture.GetWidth(), h = picture.GetHeight();
    wxBitmap scratch(w, h, 24);
    wxMemoryDC dc(scratch);
    SetDcFontSize(&dc, textHeight);
    fit.boxWidth = int(w * width);
    fit.boxHeight = int(h * height);
    const WrappedTextLayout layout
        = LayoutWrappedText(dc, wxString::FromUTF8(text), int(h * top), fit.boxWidth, fit.boxHeight);
    fit.textWidth = layout.widest;
    fit.textHeight = int(layout.lines.size()) * layout.lineHeight;
    fit.lines.assign(layout.lines.begin(), layout.lines.end());
    return fit;
}
