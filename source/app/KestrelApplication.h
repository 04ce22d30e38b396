// The application object: start-up, the game's visible life, shutdown.
#pragma once

#include <memory>
#include <string>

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
// The application name, and the name of its resources folder under the data folder.
extern const char kApplicationResourceName[];

// The exit code of a declined agreement: the toolkit's own for a start that OnInit refused.
const int kExitDeclined = 255;
// Exit codes: 0 a normal end (Quit, a signal, a lost display, after the session is saved), 1 a start-up
// failure, 2 a bad command line, kExitDeclined the agreement declined.
const int kExitStartupFailed = 1;

// Puts the desktop's language in force before the toolkit starts (for --help and the command line's
// complaints), with the catalogues found beside the executable as the game finds them.
void KestrelApplication_UseDesktopLanguage();

// True once the player declined the agreement, which ends the start as the toolkit's refused start.
bool KestrelApplication_AgreementDeclined();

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
    // Runs the main loop, unless start-up already ended the program; the process's exit code.
    int OnRun() override;
    // Marks every top-level window as it is shown with the application id; lets every event through.
    int FilterEvent(wxEvent& event) override;
    // Gives up the single-copy lock and its socket.
    int OnExit() override;

protected:
    // Traits whose standard paths find the resources through the configured install folders.
    wxAppTraits* CreateTraits() override;

private:
    // Leaves before the main loop with exit code 0 when another copy of the game already runs for
    // this user, after asking it to come to the front.
    bool AnotherCopyRuns();
    // Shows why the game cannot start (a message box and one line on stderr); the exit code is 1.
    void FailStartup(const std::string& reason);

    bool mEnded = false;
    int mExitCode = 0;
    wxDECLARE_EVENT_TABLE();
};

wxDECLARE_APP(CKestrelApplication);
