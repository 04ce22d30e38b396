/*
 * Turns raw mouse, focus and key events into the state and clicks of a custom-drawn button, and
 * turns key codes into display text. The event handlers change the mouse flags and ask for a
 * repaint; IsSelected and HasFocus derive the look from those flags, and no painting is done here.
 * A mouse release inside the button and the Return key both end in HandleClick, so there is one
 * path for clicks. GetKeyCodeName is separate from the buttons: it searches the name table first
 * and only then treats the code as a character.
 */
#include "utility.h"

#include "Language.h"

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
    // Refresh only queues a repaint, so the paint comes later and sees mClicking already set,
    // provided the click handler lets events run.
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
    // mClicking covers clicks from the keyboard, where neither mouse flag need be set. Dragging
    // off a held button makes this false, and dragging back makes it true again.
    return (mMouseInside && mMouseDown) || mClicking;
}

bool CBaseHomemadeButton::HasFocus()
{
    return !mMouseDown && wxWindow::FindFocus() == this;
}

void CBaseHomemadeButton::OnMouseDown(wxMouseEvent&)
{
    // A second press while the button is held must not restart the press or capture again.
    if (mMouseDown)
        return;
    mMouseDown = true;
    Refresh();
    // The press event is not skipped, so the toolkit's default focus on click does not run and
    // focus is set by hand.
    SetFocus();
    // With the capture, a release outside the button still arrives at OnMouseUp; without it the
    // button could stay held.
    if (!HasCapture())
        CaptureMouse();
}

void CBaseHomemadeButton::OnMouseUp(wxMouseEvent&)
{
    if (!mMouseDown)
        return;
    // The capture goes before the click, so a handler that opens a dialog does not run with the
    // mouse still tied to this button.
    if (HasCapture())
        ReleaseMouse();
    // Releasing outside cancels the press without a click.
    if (mMouseInside)
        HandleClick();
    // Cleared only after the click, so HasFocus stays false throughout a click made with the
    // mouse.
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
    // The far edges are excluded: in a button 100 wide, x from 0 to 99 is inside, while -1 and 100
    // are outside.
    bool inside = 0 <= x && x < size.GetWidth() && 0 <= y && y < size.GetHeight();
    if (inside != mMouseInside)
    {
        mMouseInside = inside;
        Refresh();
    }
}

void CBaseHomemadeButton::OnMouseCaptureLost(wxMouseCaptureLostEvent&)
{
    // Losing the capture ends the press without a click; a release that arrives later is ignored
    // by OnMouseUp.
    if (!mMouseDown)
        return;
    mMouseDown = false;
    Refresh();
}

void CBaseHomemadeButton::OnFocus(wxFocusEvent& event)
{
    Refresh();
    // Skipping lets the toolkit's own focus handling run as well.
    event.Skip();
}

void CBaseHomemadeButton::OnChar(wxKeyEvent& event)
{
    // Tab and the arrows move focus only from the focused button; otherwise they break out of the
    // switch and are queued for the parent. Return clicks either way.
    bool focused = wxWindow::FindFocus() == this;
    switch (event.GetKeyCode())
    {
    case WXK_RETURN:
        HandleClick();
        return;
    case WXK_TAB:
        if (focused)
        {
            // Plain Tab gives FromTab and IsForward, Shift+Tab gives FromTab alone, which means
            // backward, and Ctrl adds WinChange to either.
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

// The size is repeated in the header's declaration, so both change together with the entries. A
// size larger than the list would leave entries with code 0 and a null name.
const KeyCodeName kKeyCodeNames[99] = {
    { 8, TranslateNoop("Back") },
    { 9, TranslateNoop("Tab") },
    { 13, TranslateNoop("Return") },
    { 27, TranslateNoop("Escape") },
    { 32, TranslateNoop("Space") },
    { 127, TranslateNoop("Delete") },
    { 300, TranslateNoop("Windows") },
    { 305, TranslateNoop("Clear") },
    { 306, TranslateNoop("Shift") },
    { 307, TranslateNoop("Alt") },
    { 308, TranslateNoop("Ctrl") },
    { 309, TranslateNoop("Menu") },
    { 310, TranslateNoop("Pause") },
    { 311, TranslateNoop("Caps Lock") },
    { 312, TranslateNoop("End") },
    { 313, TranslateNoop("Home") },
    { 314, TranslateNoop("Left") },
    { 315, TranslateNoop("Up") },
    { 316, TranslateNoop("Right") },
    { 317, TranslateNoop("Down") },
    { 318, TranslateNoop("Select") },
    { 319, TranslateNoop("Print Scrn") },
    { 320, TranslateNoop("Execute") },
    { 321, TranslateNoop("Snapshot") },
    { 322, TranslateNoop("Insert") },
    { 323, TranslateNoop("Help") },
    { 324, TranslateNoop("Num Pad 0") },
    { 325, TranslateNoop("Num Pad 1") },
    { 326, TranslateNoop("Num Pad 2") },
    { 327, TranslateNoop("Num Pad 3") },
    { 328, TranslateNoop("Num Pad 4") },
    { 329, TranslateNoop("Num Pad 5") },
    { 330, TranslateNoop("Num Pad 6") },
    { 331, TranslateNoop("Num Pad 7") },
    { 332, TranslateNoop("Num Pad 8") },
    { 333, TranslateNoop("Num Pad 9") },
    { 334, TranslateNoop("*") },
    { 335, TranslateNoop("+") },
    { 336, TranslateNoop("Separator") },
    { 337, TranslateNoop("-") },
    { 338, TranslateNoop(".") },
    { 339, TranslateNoop("/") },
    { 340, TranslateNoop("F1") },
    { 341, TranslateNoop("F2") },
    { 342, TranslateNoop("F3") },
    { 343, TranslateNoop("F4") },
    { 344, TranslateNoop("F5") },
    { 345, TranslateNoop("F6") },
    { 346, TranslateNoop("F7") },
    { 347, TranslateNoop("F8") },
    { 348, TranslateNoop("F9") },
    { 349, TranslateNoop("F10") },
    { 350, TranslateNoop("F11") },
    { 351, TranslateNoop("F12") },
    { 352, TranslateNoop("F13") },
    { 353, TranslateNoop("F14") },
    { 354, TranslateNoop("F15") },
    { 355, TranslateNoop("F16") },
    { 356, TranslateNoop("F17") },
    { 357, TranslateNoop("F18") },
    { 358, TranslateNoop("F19") },
    { 359, TranslateNoop("F20") },
    { 360, TranslateNoop("F21") },
    { 361, TranslateNoop("F22") },
    { 362, TranslateNoop("F23") },
    { 363, TranslateNoop("F24") },
    { 364, TranslateNoop("Num Lock") },
    { 365, TranslateNoop("Scroll Lock") },
    { 366, TranslateNoop("Page Up") },
    { 367, TranslateNoop("Page Down") },
    { 368, TranslateNoop("Num Pad Space") },
    { 369, TranslateNoop("Num Pad Tab") },
    { 370, TranslateNoop("Num Pad Enter") },
    { 371, TranslateNoop("Num Pad F1") },
    { 372, TranslateNoop("Num Pad F2") },
    { 373, TranslateNoop("Num Pad F3") },
    { 374, TranslateNoop("Num Pad F4") },
    { 375, TranslateNoop("Num Pad Home") },
    { 376, TranslateNoop("Num Pad Left") },
    { 377, TranslateNoop("Num Pad Up") },
    { 378, TranslateNoop("Num Pad Right") },
    { 379, TranslateNoop("Num Pad Down") },
    { 380, TranslateNoop("Num Pad Page Up") },
    { 381, TranslateNoop("Num Pad Page Down") },
    { 382, TranslateNoop("Num Pad End") },
    { 383, TranslateNoop("Num Pad Begin") },
    { 384, TranslateNoop("Num Pad Insert") },
    { 385, TranslateNoop("Num Pad Delete") },
    { 386, TranslateNoop("Num Pad =") },
    { 387, TranslateNoop("Num Pad *") },
    { 388, TranslateNoop("Num Pad +") },
    { 389, TranslateNoop("Num Pad Separator") },
    { 390, TranslateNoop("Num Pad -") },
    { 391, TranslateNoop("Num Pad .") },
    { 392, TranslateNoop("Num Pad /") },
    { 393, TranslateNoop("Windows Left") },
    { 394, TranslateNoop("Windows Right") },
    { 395, TranslateNoop("Windows Menu") },
    { 396, TranslateNoop("Command") },
};

wxString GetKeyCodeName(int keyCode)
{
    // The table must come first: 314 is also a valid character number, U+013A, but has to show as
    // "Left".
    for (const KeyCodeName& entry : kKeyCodeNames)
    {
        if (entry.code == keyCode)
            return TranslatedText(entry.name);
    }
    // A code read from a damaged settings file may be no character at all; show a mark instead.
    bool character = keyCode > 0 && keyCode <= 0x10FFFF && !(keyCode >= 0xD800 && keyCode <= 0xDFFF);
    // Zero, negatives, surrogates such as 0xD800 and values above 0x10FFFF end here.
    if (!character)
        return wxString("?");
    // Only valid character numbers get this far, so 65 gives "A".
    return wxString(wxUniChar(static_cast<unsigned>(keyCode)));
}
