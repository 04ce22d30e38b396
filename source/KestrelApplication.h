// The application object: start-up, the game's visible life, shutdown.
#pragma once

#include <wx/app.h>
#include <wx/event.h>

// The type of the event the application posts to itself to start the game.
extern const wxEventType kStartupEventType;
// The id the start-up event carries.
enum
{
    kStartupEventId = 10001
};
// The end-user agreement shown on first run.
extern const char kLicenseAgreement[];
// The application name, which places the resources in <prefix>/share/orbvault.
extern const char kApplicationResourceName[];

class CKestrelApplication : public wxApp
{
public:
    // Loads the settings, shows the agreement on first run and posts the start-up event.
    bool OnInit() override;
    // Runs the game once the main loop is running.
    void OnStartupMessage(wxCommandEvent& event);
    // Passes activation changes to the engine.
    void OnActivateApp(wxActivateEvent& event);
    // Runs the whole visible life of the game; always true.
    bool ShowGameWindow();

private:
    wxDECLARE_EVENT_TABLE();
};

wxDECLARE_APP(CKestrelApplication);

