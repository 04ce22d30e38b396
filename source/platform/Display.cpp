#include <wx/wx.h>

#include "Display.h"

#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/log.h>
#include <wx/toplevel.h>

#include <dlfcn.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

unsigned int PlatformDisplay_GetCount()
{
    wxLogNull noLog;
    return wxDisplay::GetCount();
}

int PlatformDisplay_FromWindow(const wxWindow* window)
{
    wxLogNull noLog;
    return wxDisplay::GetFromWindow(window);
}

wxRect PlatformDisplay_GetGeometry(unsigned int index)
{
    wxLogNull noLog;
    if (index >= wxDisplay::GetCount())
        return wxRect();
    return wxDisplay(index).GetGeometry();
}

wxVideoMode PlatformDisplay_GetCurrentMode(unsigned int index)
{
    wxLogNull noLog;
    if (index >= wxDisplay::GetCount())
        return wxVideoMode();
    wxDisplay display(index);
    wxVideoMode mode = display.GetCurrentMode();
    // The toolkit may know nothing of the mode on this desktop; the display's geometry and
    // depth are what is in force.
    if (mode.w == 0 || mode.h == 0)
    {
        const wxRect geometry = display.GetGeometry();
        mode.w = geometry.width;
        mode.h = geometry.height;
    }
    if (mode.bpp == 0)
        mode.bpp = display.GetDepth() > 0 ? display.GetDepth() : wxDisplayDepth();
    return mode;
}

std::vector<wxVideoMode> PlatformDisplay_GetModes(unsigned int index)
{
    wxLogNull noLog;
    std::vector<wxVideoMode> modes;
    if (index >= wxDisplay::GetCount())
        return modes;
    const wxArrayVideoModes offered = wxDisplay(index).GetModes();
    for (size_t i = 0; i < offered.GetCount(); ++i)
        if (offered[i].w > 0 && offered[i].h > 0)
            modes.push_back(offered[i]);
    if (modes.empty())
        modes.push_back(PlatformDisplay_GetCurrentMode(index));
    return modes;
}

bool PlatformDisplay_ChangeMode(unsigned int index, const wxVideoMode& mode)
{
    wxLogNull noLog;
    if (index >= wxDisplay::GetCount())
        return false;
    return wxDisplay(index).ChangeMode(mode);
}

namespace
{

// Whether a window manager runs that places full-screen windows over the desktop's panels. Without
// one there is nothing to cover, and the toolkit's own stand-in sizes the window a pixel too large.
bool WindowManagerHasFullScreen()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return true;
    bool found = false;
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
    if (supported != None && fullScreen != None)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM, &type,
                &format, &count, &after, &data)
                == Success
            && data && format == 32)
        {
            const Atom* atoms = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < count && !found; ++i)
                found = atoms[i] == fullScreen;
        }
        if (data)
            XFree(data);
    }
    XCloseDisplay(display);
    return found;
}

} // namespace

void PlatformDisplay_SetFullScreen(wxTopLevelWindow* window, bool fullScreen)
{
    if (!window || window->IsFullScreen() == fullScreen)
        return;
    if (fullScreen && !WindowManagerHasFullScreen())
        return;
    window->ShowFullScreen(fullScreen, wxFULLSCREEN_ALL);
}

// The toolkit fixes a window's decorations when it creates it; GTK changes them on a shown window. GTK
// is already loaded with the toolkit, so its function is looked up rather than linked.
void PlatformDisplay_SetDecorated(wxTopLevelWindow* window, bool decorated)
{
    typedef void (*SetDecorated)(void*, int);
    static const SetDecorated setDecorated
        = reinterpret_cast<SetDecorated>(dlsym(RTLD_DEFAULT, "gtk_window_set_decorated"));
    void* widget = window ? window->GetHandle() : nullptr;
    if (!widget || !setDecorated)
        return;
    // GTK acts only on a change of its own flag, and the toolkit may have put the decorations back
    // behind its back when the window first went on the screen.
    setDecorated(widget, decorated ? 0 : 1);
    setDecorated(widget, decorated ? 1 : 0);
}

// This desktop has no screen fades and no menu bar to hide.
bool PlatformDisplay_FadeOut()
{
    return false;
}

void PlatformDisplay_FadeIn() { }

void PlatformDisplay_HideMenuBar() { }

void PlatformDisplay_ShowMenuBar() { }

// The dialog goes down with the game window, as the window manager expects of a transient
// window: hiding it would take it out of the manager's sight, and the manager would then refuse
// to bring back the game window it belongs to.
void PlatformDisplay_SuspendDialog(wxDialog* dialog)
{
    if (dialog)
        dialog->Iconize(true);
}

void PlatformDisplay_ResumeDialog(wxDialog* dialog)
{
    if (dialog)
        dialog->Iconize(false);
}
