// Choosing the display and its video mode, entering and leaving it.
#pragma once

#include <wx/dialog.h>
#include <wx/gdicmn.h>
#include <wx/vidmode.h>

#include <vector>

class wxDisplay;
class wxListBox;
class wxButton;
class wxTopLevelWindow;
class wxWindow;

// The display and mode the game plays in.
class CDisplayConfiguration
{
public:
    // Nothing chosen, not in the game's mode.
    CDisplayConfiguration();
    // Deletes the chosen display and the modes.
    ~CDisplayConfiguration();
    CDisplayConfiguration(const CDisplayConfiguration&) = delete;
    CDisplayConfiguration& operator=(const CDisplayConfiguration&) = delete;

    // Settles the display and mode, asking the player when needed; false when the player cancelled.
    bool ChooseDisplay(bool forceDialog);
    // Switches to the game's mode and makes the window cover the display.
    void EnterDisplayMode(wxTopLevelWindow* window, wxWindow* canvas, bool fade);
    // Restores the desktop's mode and hides the window (when given).
    void LeaveDisplayMode(wxTopLevelWindow* window, bool fade);

    wxDisplay* mDisplay;
    int mDisplayIndex;
    wxVideoMode* mGameMode;
    wxVideoMode* mSavedMode;
    bool mIsInGameMode;

    // Window mode: the desktop keeps its mode and the game plays in a framed, resizable window.

    // Switches between full screen and a window, staying in (or out of) the game's mode as before.
    void SetWindowed(wxTopLevelWindow* window, wxWindow* canvas, bool windowed);

    bool mWindowed; // the game plays in a window, not full screen
    bool mWindowPlaced; // the window has been given its place since it became a window
    wxRect mWindowRect; // where the window was put: its outer place and its inner size
};

// The display configuration of this run.
extern CDisplayConfiguration gDisplayConfiguration;

// Chooses the display and mode; false when the player cancelled the dialog.
bool KestrelDisplay_ChooseDisplay(bool forceDialog);
// Enters the game's mode with the window over the display; always true.
bool KestrelDisplay_EnterDisplayMode(wxTopLevelWindow* window, wxWindow* canvas, bool fade);
// Leaves the game's mode, hiding the window when one is given; always true.
bool KestrelDisplay_LeaveDisplayMode(wxTopLevelWindow* window, bool fade);

// A mode the game can play in: at least 16 bits, 640 x 480.
bool IsModeAcceptable(const wxVideoMode& mode);
// True when a is to be listed before b.
bool IsModeBetter(const wxVideoMode& a, const wxVideoMode& b);
// Orders modes by depth, width, height; the refresh rate plays no part.
bool operator<(const wxVideoMode& a, const wxVideoMode& b);

// The display and mode to use without asking: the stored choice (with its stored rate) while its display
// keeps the stored geometry, else the only display's current mode (refresh 0); false when there is none.
bool KestrelDisplay_FindCandidate(const std::vector<wxRect>& geometries, const wxVideoMode& firstCurrentMode,
    int storedIndex, const wxRect& storedGeometry, const wxVideoMode& storedMode, int* index,
    wxVideoMode* mode);

// The acceptable modes of a list, each resolution once (at its best depth and highest rate), best first.
std::vector<wxVideoMode> KestrelDisplay_RankModes(const std::vector<wxVideoMode>& modes);
// The text of a mode's line in the display dialog: its resolution and, when known, its refresh rate.
wxString KestrelDisplay_DescribeMode(const wxVideoMode& mode);

// Where a window goes: the remembered place and inner size (stored; width 0 when none) while that
// place still shows on a display, else a size that fits the chosen display (4:3, three quarters of its
// height, at least 640 x 480) centred on it.
wxRect KestrelDisplay_PlaceWindow(const std::vector<wxRect>& displays, int index, const wxRect& stored);

// The dialog that lists the modes of the display it is on.
class CDisplayDialog : public wxDialog
{
public:
    // Builds the dialog; the list fills when it is first sized.
    CDisplayDialog();

    // Ends the dialog with the selected mode.
    void OnOk(wxCommandEvent& event);
    // Refills the list when the dialog has moved to another display.
    void OnSize(wxSizeEvent& event);
    // Refills the list when the dialog has moved to another display.
    void OnMove(wxMoveEvent& event);
    // Enables OK while a line is selected.
    void OnList(wxCommandEvent& event);
    // Builds the list for the display that holds the dialog.
    void FillList();
    // Enables OK only while a line is selected.
    void UpdateDialog();

    wxListBox* mListBox;
    wxButton* mOkButton;
    int mDisplayIndex;
    wxVideoMode mChosenMode;
    std::vector<wxVideoMode> mItems;

private:
    wxDECLARE_EVENT_TABLE();
};
