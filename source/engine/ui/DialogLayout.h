// Builds a dialog's sizer tree with a stack of open sizers.
#pragma once

#include <list>

#include <wx/bitmap.h>
#include <wx/string.h>

class wxDialog;
class wxSizer;
class wxStdDialogButtonSizer;
class wxWindow;
class wxStaticText;
class wxStaticBitmap;
class wxButton;

// Layout flags: a placement code in the low four bits, plus a border.
enum : unsigned int
{
    kLayoutCentre = 0,
    kLayoutStart = 1,
    kLayoutRight = 2,
    kLayoutExpand = 3,
    kLayoutBorder = 16,
};

class CDialogLayout
{
public:
    // Opens the root group (vertical, bordered) of the dialog.
    CDialogLayout(wxDialog* dialog, bool centreOnFinish);
    // Finishes the tree, places the dialog buttons, fits and optionally centres the dialog.
    ~CDialogLayout() noexcept(false);
    CDialogLayout(const CDialogLayout&) = delete;
    CDialogLayout& operator=(const CDialogLayout&) = delete;

    // Adds the sizer to the current one (unless it is the root) and opens it.
    wxSizer* BeginSizer(wxSizer* sizer, bool bordered);
    // Opens a box sizer.
    wxSizer* BeginGroup(bool vertical, bool bordered);
    // Opens a flex grid without gaps.
    wxSizer* BeginGrid(int rows, int columns);
    // Opens a titled, bordered static box section.
    wxSizer* BeginSection(const wxString& title);
    // Closes the current sizer; throws when only the root is open.
    wxSizer* EndSizer();
    // Closes the current group.
    wxSizer* EndGroup();
    // Closes the current grid.
    wxSizer* EndGrid();
    // Closes the current section.
    wxSizer* EndSection();
    // Adds a window to the current sizer with the layout flags.
    wxWindow* Add(wxWindow* window, unsigned int flags);
    // Creates and adds a static text.
    wxStaticText* AddStaticText(int id, const wxString& text, unsigned int flags);
    // Creates and adds a static bitmap.
    wxStaticBitmap* AddBitmap(int id, const wxBitmap& bitmap, unsigned int flags);
    // Adds an empty spacer.
    void AddSpacer(int width, int height, int proportion);
    // Creates a button in the standard button row; an empty label takes the stock label.
    wxButton* AddDialogButton(int id, bool isDefault, const wxString& label);

    // Lays the dialog out afresh and fits it to its contents, optionally centred.
    static void ForceFit(wxDialog* dialog, bool centre);

    // The toolkit sizer flags of a layout flag word.
    static int SizerFlags(unsigned int flags);

    wxDialog* mDialog;
    wxStdDialogButtonSizer* mButtonSizer;
    std::list<wxSizer*> mSizerStack;
    bool mCentreOnFinish;
};
