/*
 * Collects a dialog's controls into nested sizers and installs the finished tree when the layout
 * object is destroyed. The constructor opens a root group; each Begin call puts a sizer into the
 * innermost open one and makes that current, Add calls fill the current sizer, and End calls
 * return to its parent. Dialog buttons are gathered apart from this stack and go in last, at the
 * bottom. The object must therefore go out of scope after the last control is added and before the
 * dialog is shown.
 */
#include <wx/wx.h>

#include "ui/DialogLayout.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

CDialogLayout::CDialogLayout(wxDialog* dialog, bool centreOnFinish)
    : mDialog(dialog)
    , mButtonSizer(nullptr)
    , mCentreOnFinish(centreOnFinish)
{
    BeginGroup(true, true);
}

CDialogLayout::~CDialogLayout() noexcept(false)
{
    // A Begin without its End leaves more than the root open. The destructor is noexcept(false) so
    // that this throw can reach the caller instead of ending the program.
    if (mSizerStack.size() != 1)
        throw "{46A447EF-631B-4af7-BD8E-BB2C769A8E10}";
    if (mButtonSizer)
    {
        // Realize puts the buttons in the platform's order, so it has to wait until the last one
        // has been added.
        mButtonSizer->Realize();
        BeginSizer(mButtonSizer, true);
        EndSizer();
    }
    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(mSizerStack.front(), 0, wxEXPAND | wxALL, 5);
    mDialog->SetSizerAndFit(outer);
    ForceFit(mDialog, mCentreOnFinish);
}

wxSizer* CDialogLayout::BeginSizer(wxSizer* sizer, bool bordered)
{
    // The parent sizer takes ownership here. The root finds the stack empty and gets its parent,
    // the outer sizer, in the destructor.
    if (!mSizerStack.empty())
        mSizerStack.back()->Add(sizer, 0, wxEXPAND | (bordered ? wxALL : 0), bordered ? 5 : 0);
    mSizerStack.push_back(sizer);
    return sizer;
}

wxSizer* CDialogLayout::BeginGroup(bool vertical, bool bordered)
{
    return BeginSizer(new wxBoxSizer(vertical ? wxVERTICAL : wxHORIZONTAL), bordered);
}

wxSizer* CDialogLayout::BeginGrid(int rows, int columns)
{
    return BeginSizer(new wxFlexGridSizer(rows, columns, 0, 0), false);
}

wxSizer* CDialogLayout::BeginSection(const wxString& title)
{
    return BeginSizer(new wxStaticBoxSizer(wxVERTICAL, mDialog, title), true);
}

wxSizer* CDialogLayout::EndSizer()
{
    if (mSizerStack.size() <= 1)
        throw "{74663E4A-0E33-4bca-904E-2D9FA7404551}";
    wxSizer* sizer = mSizerStack.back();
    mSizerStack.pop_back();
    return sizer;
}

wxSizer* CDialogLayout::EndGroup()
{
    return EndSizer();
}

wxSizer* CDialogLayout::EndGrid()
{
    return EndSizer();
}

wxSizer* CDialogLayout::EndSection()
{
    return EndSizer();
}

// The low four bits are a code, not separate bits: 19 is 16 + 3, so it gives wxEXPAND with wxALL,
// while 17 gives wxALL alone.
int CDialogLayout::SizerFlags(unsigned int flags)
{
    int result = 0;
    switch (flags & 15)
    {
    case 0:
        result = wxCENTRE;
        break;
    case 2:
        result = wxALIGN_RIGHT;
        break;
    case 3:
        result = wxEXPAND;
        break;
    default:
        break;
    }
    if (flags & 16)
        result |= wxALL;
    return result;
}

wxWindow* CDialogLayout::Add(wxWindow* window, unsigned int flags)
{
    mSizerStack.back()->Add(window, 0, SizerFlags(flags), (flags & 16) ? 5 : 0);
    return window;
}

wxStaticText* CDialogLayout::AddStaticText(int id, const wxString& text, unsigned int flags)
{
    wxStaticText* control = new wxStaticText(mDialog, id, text, wxDefaultPosition, wxDefaultSize, 0);
    Add(control, flags);
    return control;
}

wxStaticBitmap* CDialogLayout::AddBitmap(int id, const wxBitmap& bitmap, unsigned int flags)
{
    wxStaticBitmap* control = new wxStaticBitmap(mDialog, id, bitmap);
    Add(control, flags);
    return control;
}

void CDialogLayout::AddSpacer(int width, int height, int proportion)
{
    mSizerStack.back()->Add(width, height, proportion, 0, 0);
}

// The button goes into the shared row, not the current sizer, so the call may come at any nesting
// level.
wxButton* CDialogLayout::AddDialogButton(int id, bool isDefault, const wxString& label)
{
    if (!mButtonSizer)
        mButtonSizer = new wxStdDialogButtonSizer();
    wxButton* button = new wxButton(mDialog, id, label);
    mButtonSizer->AddButton(button);
    if (isDefault)
        button->SetDefault();
    return button;
}

void CDialogLayout::ForceFit(wxDialog* dialog, bool centre)
{
    // A minimum left by an earlier fit would keep the dialog from shrinking to smaller contents.
    dialog->SetMinSize(wxSize(0, 0));
    dialog->Layout();
    dialog->Fit();
    if (centre)
        dialog->Centre(wxBOTH);
}
