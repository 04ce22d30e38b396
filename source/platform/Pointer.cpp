/*
 * Gives the game its cursor services through a table of function pointers: the PlatformPointer
 * functions forward to the installed backend, by default the wxWidgets one here. That backend
 * reads the mouse in screen pixels and turns positions into relative motion, either by distance
 * from the window's centre while detached or by difference from the last reading otherwise. Its
 * state is kept in file-level variables and is reset when the window changes.
 */
#include <wx/wx.h>

#include "Pointer.h"

#include <wx/cursor.h>
#include <wx/gdicmn.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace
{

wxWindow* sWindow = nullptr;
bool sDetached = false;
wxPoint sCentre;
wxPoint sLast;
bool sHaveLast = false;

bool WindowOnScreen()
{
    return sWindow && sWindow->IsShownOnScreen();
}

// The centre of the game window in screen pixels; where the cursor is while the window is not up.
wxPoint WindowCentre()
{
    if (!WindowOnScreen())
        return wxGetMousePosition();
    const wxSize size = sWindow->GetClientSize();
    return sWindow->ClientToScreen(wxPoint(size.GetWidth() / 2, size.GetHeight() / 2));
}

void WarpTo(const wxPoint& screen)
{
    if (!WindowOnScreen())
        return;
    // WarpPointer takes client coordinates, while the callers work in screen pixels.
    const wxPoint client = sWindow->ScreenToClient(screen);
    sWindow->WarpPointer(client.x, client.y);
}

void DesktopHide()
{
    if (sWindow)
        sWindow->SetCursor(wxCursor(wxCURSOR_BLANK));
}

void DesktopShow()
{
    if (sWindow)
        sWindow->SetCursor(wxNullCursor);
}

// The cursor is held in the window's centre; the motion is read as the distance it was pushed
// from there before it is put back.
void DesktopDetach()
{
    sDetached = true;
    // Stays fixed until the next detach: DesktopGetDelta measures from this point and warps back
    // to it, so a window moved meanwhile does not shift the zero.
    sCentre = WindowCentre();
    WarpTo(sCentre);
}

void DesktopAttach()
{
    sDetached = false;
    // Drops the old reading, so the first delta after attaching is 0 instead of the jump from
    // wherever the cursor was before detaching.
    sHaveLast = false;
}

void DesktopGetPosition(int32_t* x, int32_t* y)
{
    const wxPoint p = wxGetMousePosition();
    *x = p.x;
    *y = p.y;
}

void DesktopWarp(float x, float y)
{
    WarpTo(wxPoint(int(x), int(y)));
}

void DesktopGetDelta(int32_t* dx, int32_t* dy)
{
    const wxPoint p = wxGetMousePosition();
    if (sDetached)
    {
        *dx = p.x - sCentre.x;
        *dy = p.y - sCentre.y;
        // With the centre at (400, 300) and the cursor at (407, 298) the delta is (7, -2), and the
        // warp makes the next reading start from zero again. An unmoved cursor needs no warp.
        if (*dx != 0 || *dy != 0)
            WarpTo(sCentre);
        return;
    }
    *dx = sHaveLast ? p.x - sLast.x : 0;
    *dy = sHaveLast ? p.y - sLast.y : 0;
    sLast = p;
    sHaveLast = true;
}

const PlatformPointerBackend kDesktopBackend = { DesktopHide, DesktopShow, DesktopDetach, DesktopAttach,
    DesktopGetPosition, DesktopWarp, DesktopGetDelta };

const PlatformPointerBackend* sBackend = &kDesktopBackend;

} // namespace

const PlatformPointerBackend* PlatformPointer_SetBackend(const PlatformPointerBackend* backend)
{
    const PlatformPointerBackend* previous = sBackend;
    sBackend = backend ? backend : &kDesktopBackend;
    return previous;
}

void PlatformPointer_SetWindow(wxWindow* window)
{
    // The window being left gets its normal cursor back, since later calls reach the new window
    // alone.
    if (sWindow && sWindow != window)
        sWindow->SetCursor(wxNullCursor);
    sWindow = window;
    sDetached = false;
    sHaveLast = false;
}

void PlatformPointer_Hide()
{
    sBackend->hide();
}

void PlatformPointer_Show()
{
    sBackend->show();
}

void PlatformPointer_Detach()
{
    sBackend->detach();
}

void PlatformPointer_Attach()
{
    sBackend->attach();
}

void PlatformPointer_GetPosition(int32_t* x, int32_t* y)
{
    sBackend->get_position(x, y);
}

void PlatformPointer_Warp(float x, float y)
{
    sBackend->warp(x, y);
}

void PlatformPointer_GetDelta(int32_t* dx, int32_t* dy)
{
    sBackend->get_delta(dx, dy);
}
