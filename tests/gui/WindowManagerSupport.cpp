/*
 * Looks for the mark a window manager leaves on the X root window and, when one is there, keeps
 * the toolkit's events flowing until a new window has focus.
 */
#include "gui/WindowManagerSupport.h"

#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

bool WindowManagerSupport::Runs()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // True means the atom is not created: None shows that no client has ever used the name.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    bool found = false;
    if (check != None)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // A property of another type can return data with a count of 0, so the count decides.
        if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                &format, &count, &after, &data)
                == Success
            && data)
            found = count == 1;
        if (data)
            XFree(data);
    }
    XCloseDisplay(display);
    return found;
}

void WindowManagerSupport::Settle(wxTopLevelWindow* window)
{
    if (!window || !Runs())
        return;
    for (wxLongLong start = wxGetLocalTimeMillis(); wxGetLocalTimeMillis() - start < 3000;)
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        if (window->IsActive())
            break;
        wxMilliSleep(5);
    }
    for (int i = 0; i < 10; ++i)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}
