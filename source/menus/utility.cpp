#include "utility.h"

#include <wx/dcclient.h>

// clang-format off
wxBEGIN_EVENT_TABLE(CBaseHomemadeButton, wxWindow)
    EVT_LEFT_DOWN(CBaseHomemadeButton::OnMouseDown)
    EVT_LEFT_UP(CBaseHomemadeButton::OnMouseUp)
    EVT_ENTER_WINDOW(CBaseHomemadeButton::OnMouseEnter)
    EVT_LEAVE_WINDOW(CBaseHomemadeButton::OnMouseLeave)
    EVT_MOTION(CBaseHomemadeButton::OnMouseMotion)
    EVT_MOUSE_CAPTURE_LOST(CBaseHomemadeButton::OnMouseCaptureLost)
    EVT_SET_FOCUS(CBaseHomemadeButton::OnFocus)
    EVT_KILL_FOCUS(CBaseHomemadeButton::OnFocus)
    EVT_CHAR(CBaseHomemadeButton::OnChar)
wxEND_EVENT_TABLE()
    // clang-format on

    CBaseHomemadeButton::CBaseHomemadeButton(wxWindow* parent, int id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, wxPanelNameStr)
    , mMouseInside(false)
    , mMouseDown(false)
    , mClicking(false)
{
}

void CBaseHomemadeButton::HandleClick()
{
    Refresh();
    mClicking = true;
    wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED, GetId());
    click.SetEventObject(this);
    // Synchronous, so whatever the click starts happens while the button is drawn pressed.
    GetEventHandler()->ProcessEvent(click);
    mClicking = false;
    Refresh();
}

bool CBaseHomemadeButton::IsSelected() const
{
    return (mMouseInside && mMouseDown) || mClicking;
}

bool CBaseHomemadeButton::HasFocus()
{
    return !mMouseDown && wxWindow::FindFocus() == this;
}

void CBaseHomemadeButton::OnMouseDown(wxMouseEvent&)
{
    if (mMouseDown)
        return;
    mMouseDown = true;
    Refresh();
    SetFocus();
    if (!HasCapture())
        CaptureMouse();
}

void CBaseHomemadeButton::OnMouseUp(wxMouseEvent&)
{
    if (!mMouseDown)
        return;
    if (HasCapture())
        ReleaseMouse();
    if (mMouseInside)
        HandleClick();
    mMouseDown = false;
    Refresh();
}

void CBaseHomemadeButton::OnMouseEnter(wxMouseEvent&)
{
    if (mMouseInside)
        return;
    mMouseInside = true;
    Refresh();
}

void CBaseHomemadeButton::OnMouseLeave(wxMouseEvent&)
{
    if (!mMouseInside)
        return;
    mMouseInside = false;
    Refresh();
}

void CBaseHomemadeButton::OnMouseMotion(wxMouseEvent& event)
{
    // While captured, this keeps the inside flag right when the pointer is dragged off and back.
    wxSize size = GetSize();
    int x = event.GetX();
    int y = event.GetY();
    bool inside = 0 <= x && x < size.GetWidth() && 0 <= y && y < size.GetHeight();
    if (inside != mMouseInside)
    {
        mMouseInside = inside;
        Refresh();
    }
}

void CBaseHomemadeButton::OnMouseCaptureLost(wxMouseCaptureLostEvent&)
{
    if (!mMouseDown)
        return;
    mMouseDown = false;
    Refresh();
}

void CBaseHomemadeButton::OnFocus(wxFocusEvent& event)
{
    Refresh();
    event.Skip();
}

void CBaseHomemadeButton::OnChar(wxKeyEvent& event)
{
    bool focused = wxWindow::FindFocus() == this;
    switch (event.GetKeyCode())
    {
    case WXK_RETURN:
        HandleClick();
        return;
    case WXK_TAB:
        if (focused)
        {
            int flags = wxNavigationKeyEvent::FromTab;
            if (!event.ShiftDown())
                flags |= wxNavigationKeyEvent::IsForward;
            if (event.ControlDown())
                flags |= wxNavigationKeyEvent::WinChange;
            Navigate(flags);
            return;
        }
        break;
    case WXK_LEFT:
    case WXK_UP:
        if (focused)
        {
            Navigate(wxNavigationKeyEvent::IsBackward);
            return;
        }
        break;
    case WXK_RIGHT:
    case WXK_DOWN:
        if (focused)
        {
            Navigate(wxNavigationKeyEvent::IsForward);
            return;
        }
        break;
    default:
        break;
    }
    // Everything else is the menu's business (Escape, Return on the dialog itself).
    if (GetParent())
        GetParent()->GetEventHandler()->AddPendingEvent(event);
}

const KeyCodeName kKeyCodeNames[99] = {
    { 8, "Back" },
    { 9, "Tab" },
    { 13, "Return" },
    { 27, "Escape" },
    { 32, "Space" },
    { 127, "Delete" },
    { 300, "Windows" },
    { 305, "Clear" },
    { 306, "Shift" },
    { 307, "Alt" },
    { 308, "Ctrl" },
    { 309, "Menu" },
    { 310, "Pause" },
    { 311, "Caps Lock" },
    { 312, "End" },
    { 313, "Home" },
    { 314, "Left" },
    { 315, "Up" },
    { 316, "Right" },
    { 317, "Down" },
    { 318, "Select" },
    { 319, "Print Scrn" },
    { 320, "Execute" },
    { 321, "Snapshot" },
    { 322, "Insert" },
    { 323, "Help" },
    { 324, "Num Pad 0" },
    { 325, "Num Pad 1" },
    { 326, "Num Pad 2" },
    { 327, "Num Pad 3" },
    { 328, "Num Pad 4" },
    { 329, "Num Pad 5" },
    { 330, "Num Pad 6" },
    { 331, "Num Pad 7" },
    { 332, "Num Pad 8" },
    { 333, "Num Pad 9" },
    { 334, "*" },
    { 335, "+" },
    { 336, "Separator" },
    { 337, "-" },
    { 338, "." },
    { 339, "/" },
    { 340, "F1" },
    { 341, "F2" },
    { 342, "F3" },
    { 343, "F4" },
    { 344, "F5" },
    { 345, "F6" },
    { 346, "F7" },
    { 347, "F8" },
    { 348, "F9" },
    { 349, "F10" },
    { 350, "F11" },
    { 351, "F12" },
    { 352, "F13" },
    { 353, "F14" },
    { 354, "F15" },
    { 355, "F16" },
    { 356, "F17" },
    { 357, "F18" },
    { 358, "F19" },
    { 359, "F20" },
    { 360, "F21" },
    { 361, "F22" },
    { 362, "F23" },
    { 363, "F24" },
    { 364, "Num Lock" },
    { 365, "Scroll Lock" },
    { 366, "Page Up" },
    { 367, "Page Down" },
    { 368, "Num Pad Space" },
    { 369, "Num Pad Tab" },
    { 370, "Num Pad Enter" },
    { 371, "Num Pad F1" },
    { 372, "Num Pad F2" },
    { 373, "Num Pad F3" },
    { 374, "Num Pad F4" },
    { 375, "Num Pad Home" },
    { 376, "Num Pad Left" },
    { 377, "Num Pad Up" },
    { 378, "Num Pad Right" },
    { 379, "Num Pad Down" },
    { 380, "Num Pad Page Up" },
    { 381, "Num Pad Page Down" },
    { 382, "Num Pad End" },
    { 383, "Num Pad Begin" },
    { 384, "Num Pad Insert" },
    { 385, "Num Pad Delete" },
    { 386, "Num Pad =" },
    { 387, "Num Pad *" },
    { 388, "Num Pad +" },
    { 389, "Num Pad Separator" },
    { 390, "Num Pad -" },
    { 391, "Num Pad ." },
    { 392, "Num Pad /" },
    { 393, "Windows Left" },
    { 394, "Windows Right" },
    { 395, "Windows Menu" },
    { 396, "Command" },
};

wxString GetKeyCodeName(int keyCode)
{
    for (const KeyCodeName& entry : kKeyCodeNames)
    {
        if (entry.code == keyCode)
            return wxString::FromUTF8(entry.name);
    }
    // A code read from a damaged settings file may be no character at all; show a mark instead.
    bool character = keyCode > 0 && keyCode <= 0x10FFFF && !(keyCode >= 0xD800 && keyCode <= 0xDFFF);
    if (!character)
        return wxString("?");
    return wxString(wxUniChar(static_cast<unsigned>(keyCode)));
}
