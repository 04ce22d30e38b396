// Display services: displays, their geometry and video modes, full screen, fades and the menu bar.
#pragma once

#include <wx/gdicmn.h>
#include <wx/vidmode.h>

#include <vector>

class wxTopLevelWindow;
class wxDialog;
class wxWindow;

// The number of displays.
unsigned int PlatformDisplay_GetCount();
// The display that holds the window, or -1.
int PlatformDisplay_FromWindow(const wxWindow* window);
// The geometry of a display in desktop pixels.
wxRect PlatformDisplay_GetGeometry(unsigned int index);
// Every mode the display offers; at least its current mode.
std::vector<wxVideoMode> PlatformDisplay_GetModes(unsigned int index);
// The display's current mode, with size and depth filled from its geometry when the toolkit reports none.
wxVideoMode PlatformDisplay_GetCurrentMode(unsigned int index);
// Switches the display's mode; false when the switch is not possible.
bool PlatformDisplay_ChangeMode(unsigned int index, const wxVideoMode& mode);
// Asks the window manager to show the window full screen, or not.
void PlatformDisplay_SetFullScreen(wxTopLevelWindow* window, bool fullScreen);
// Gives the window a title bar, a frame and a resizable border, or takes them away.
void PlatformDisplay_SetDecorated(wxTopLevelWindow* window, bool decorated);
// Fades every display to black; false when no fade is available.
bool PlatformDisplay_FadeOut();
// Fades back from black.
void PlatformDisplay_FadeIn();
// Hides the menu bar; nothing to do on this desktop.
void PlatformDisplay_HideMenuBar();
// Shows the menu bar; nothing to do on this desktop.
void PlatformDisplay_ShowMenuBar();
// Takes a shown modal dialog off the screen without ending its modal run.
void PlatformDisplay_SuspendDialog(wxDialog* dialog);
// Puts a suspended modal dialog back on the screen, modal again.
void PlatformDisplay_ResumeDialog(wxDialog* dialog);
