/*
 * Shows a text that is wrapped afresh at every paint, so its line breaks follow the window's
 * current size and font and none are stored.
 */
#include <wx/wx.h>

#include "ui/MultiLineSizedText.h"

#include "ui/Utilities.h"

#include <wx/dcclient.h>

// clang-format off
wxBEGIN_EVENT_TABLE(CMultiLineSizedText, wxWindow)
    EVT_PAINT(CMultiLineSizedText::OnPaint)
wxEND_EVENT_TABLE()
// clang-format on

CMultiLineSizedText::CMultiLineSizedText(wxWindow* parent, const char* text, bool centred)
    : wxWindow(parent, -1, wxDefaultPosition, wxDefaultSize, 0)
    , mText(wxString::FromUTF8(text ? text : ""))
    , mCentred(centred)
{
}

void CMultiLineSizedText::OnPaint(wxPaintEvent&)
{
    const wxSize size = GetSize();
    // A paint handler must create a wxPaintDC, or some platforms keep sending paint events.
    wxPaintDC dc(this);
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    DrawWrappedText(&dc, mText, 0, 0, size.GetWidth(), size.GetHeight(), mCentred);
}
