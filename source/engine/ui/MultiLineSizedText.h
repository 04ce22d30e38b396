// A child window that draws its text wrapped to its size.
#pragma once

#include <wx/window.h>

class CMultiLineSizedText : public wxWindow
{
public:
    // Creates the window with its text, each line centred or at the left.
    CMultiLineSizedText(wxWindow* parent, const char* text, bool centred);

    // Draws the text wrapped and vertically centred, in the window's font and colour.
    void OnPaint(wxPaintEvent& event);

    wxString mText;
    bool mCentred;

private:
    wxDECLARE_EVENT_TABLE();
};
