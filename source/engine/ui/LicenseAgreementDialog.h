// The end-user agreement dialog shown on first run.
#pragma once

#include <wx/dialog.h>

class CLicenseAgreementDialog : public wxDialog
{
public:
    // Builds the dialog around the agreement text; Cancel is the default button.
    explicit CLicenseAgreementDialog(const char* text);
};
