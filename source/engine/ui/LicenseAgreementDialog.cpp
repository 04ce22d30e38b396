/*
 * Stacks a read-only text box above the Cancel and Agree buttons. The layout object is local to
 * the constructor, so the dialog is assembled, fitted and centred as the constructor ends.
 */
#include <wx/wx.h>

#include "ui/LicenseAgreementDialog.h"

#include "Language.h"
#include "ui/DialogLayout.h"

#include <wx/textctrl.h>

CLicenseAgreementDialog::CLicenseAgreementDialog(const char* text)
    : wxDialog(nullptr, -1, TranslatedText("License Agreement"), wxDefaultPosition, wxDefaultSize,
        wxDEFAULT_DIALOG_STYLE, "dialog")
{
    CDialogLayout layout(this, true);
    wxTextCtrl* agreement = new wxTextCtrl(this, -1, wxString::FromUTF8(text ? text : ""), wxDefaultPosition,
        wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY);
    // The fit goes by minimum sizes, so this sets how large the text box appears.
    agreement->SetMinSize(wxSize(400, 300));
    layout.Add(agreement, 17);
    // Agreeing takes a deliberate choice: Cancel is the default.
    layout.AddDialogButton(wxID_CANCEL, true, CancelButtonLabel());
    layout.AddDialogButton(wxID_OK, false, TranslatedText("&Agree"));
}
