// Owner-drawn buttons: the shared base that turns mouse, focus and keys into states, clicks and focus moves.
#pragma once

#include <wx/event.h>
#include <wx/string.h>
#include <wx/window.h>

// A plain child window that behaves as a button: hover and pressed state, clicks, keyboard focus movement.
class CBaseHomemadeButton : public wxWindow
{
public:
    // Creates a child of parent with the id; it receives Tab, Return and the arrows as characters.
    CBaseHomemadeButton(wxWindow* parent, int id);

    // Delivers a button-clicked event with this id to the button's own handlers first, drawn pressed
    // meanwhile.
    void HandleClick();
    // True while the button is to be drawn pressed: held down with the pointer on it, or clicking.
    bool IsSelected() const;
    // True when this button has the keyboard focus and the mouse is not held down on it.
    bool HasFocus();
    using wxWindow::HasFocus;

    bool mMouseInside; // the pointer is inside the button
    bool mMouseDown; // the left button went down here and the mouse is captured
    bool mClicking; // only while HandleClick delivers the click

protected:
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseUp(wxMouseEvent& event);
    void OnMouseEnter(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnMouseMotion(wxMouseEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnChar(wxKeyEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};

// One entry of the key name table.
struct KeyCodeName
{
    int code; // toolkit key code
    const char* name; // what the key buttons show
};

// Display names of the toolkit's special key codes, searched in order.
extern const KeyCodeName kKeyCodeNames[99];

// Name of a key code: its table entry, else the code taken as a single character.
wxString GetKeyCodeName(int keyCode);
