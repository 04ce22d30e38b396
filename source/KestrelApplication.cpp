/*
 * Starts the program, asks for the licence agreement if it has not been accepted, and runs the
 * game inside the wxWidgets main loop. OnInit only prepares and posts an event to itself; once the
 * loop runs, that event reaches OnStartupMessage, which stays in ShowGameWindow until the game is
 * over and then ends the loop. Activation changes are passed on to the engine separately.
 */
#include <wx/wx.h>

#include "KestrelApplication.h"

#include "KestrelConfiguration.h"
#include "KestrelDisplay.h"
#include "KestrelEngine.h"
#include "KestrelMacSound.h"
#include "Menus.h"
#include "ui/LicenseAgreementDialog.h"

#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>

// The number is handed out at run time, so refer to the variable and never to a fixed value.
const wxEventType kStartupEventType = wxNewEventType();

const char kApplicationResourceName[] = "orbvault";

// Changing this text does not show it again to players who accepted before, because OnInit asks
// only while the stored version is 0 or less.
const char kLicenseAgreement[]
    = "Orb Vault\n"
      "End-User License Agreement\n"
      "\n"
      "Please read this agreement before you play. By choosing Agree you accept it.\n"
      "\n"
      "1. Licence. Amber Lantern grants you a free, non-exclusive licence to install "
      "Orb Vault on computers you use and to play it, for yourself and your household. "
      "You may copy and share the game under the terms of the licence file that comes "
      "with it.\n"
      "\n"
      "2. Your settings. The game keeps your choices, your progress and your best times "
      "in one settings file in your home folder. It sends nothing anywhere and collects "
      "nothing about you.\n"
      "\n"
      "3. Play well. The game runs full screen and plays sound and music. Take a break "
      "now and then, and keep the volume at a comfortable level.\n"
      "\n"
      "4. No warranty. The game is provided as it is, without any warranty. Amber "
      "Lantern is not liable for any damage or loss that comes from using it, as far as "
      "the law allows.\n"
      "\n"
      "5. The whole agreement. This is the whole agreement between you and Amber "
      "Lantern about the game. If you do not agree, choose Cancel and the game will "
      "close.\n";

// clang-format off
wxBEGIN_EVENT_TABLE(CKestrelApplication, wxApp)
    EVT_COMMAND(kStartupEventId, kStartupEventType, CKestrelApplication::OnStartupMessage)
    EVT_ACTIVATE_APP(CKestrelApplication::OnActivateApp)
wxEND_EVENT_TABLE()
// clang-format on

bool CKestrelApplication::OnInit()
{
    // The resources live in <prefix>/share/orbvault beside <prefix>/bin/orbvault.
    SetAppName(kApplicationResourceName);
    // The game ends its main loop itself once its window has gone.
    SetExitOnFrameDelete(false);

    // wxImage starts with a BMP handler only, so PNG images need this first. The toolkit takes
    // ownership of the handler.
    wxImage::AddHandler(new wxPNGHandler);

    wxLocale locale;
    {
        // An unknown or uninstalled system language is not worth a message.
        wxLogNull noLog;
        locale.Init(wxLocale::GetSystemLanguage(), wxLOCALE_LOAD_DEFAULT);
    }

    // Must come before the first config_get call below.
    config_init();

    if (config_get_eula_version() <= 0)
    {
        // The inner block destroys the dialog before the answer is acted on.
        int result = wxID_CANCEL;
        {
            CLicenseAgreementDialog dialog(kLicenseAgreement);
            result = dialog.ShowModal();
        }
        // Returning false ends the program without entering the main loop. Nothing is stored, so
        // the next start asks again.
        if (result != wxID_OK)
            return false;
        config_set_eula_version(1);
        // Saved now rather than at the end of the game, so the answer does not depend on how the
        // session ends.
        config_flush();
    }

    wxCommandEvent startup(kStartupEventType, kStartupEventId);
    // The event is copied into a queue and handled only after OnInit has returned and the loop is
    // running, so the game does not run inside initialisation.
    AddPendingEvent(startup);
    return true;
}

void CKestrelApplication::OnStartupMessage(wxCommandEvent&)
{
    ShowGameWindow();
    // Needed because OnInit turned off the automatic exit when the last window closes.
    ExitMainLoop();
}

void CKestrelApplication::OnActivateApp(wxActivateEvent& event)
{
    KestrelEngine_NotifyActivate(event.GetActive());
    // Lets the toolkit do its own activation handling as well.
    event.Skip();
}

bool CKestrelApplication::ShowGameWindow()
{
    // Without a display nothing has been initialised yet, so there is nothing to shut down.
    if (!KestrelDisplay_ChooseDisplay(false))
        return true;
    // Sound starts before the engine and stops after it; keep the two pairs nested when adding a
    // subsystem.
    KestrelSound_Initialize();
    KestrelEngine_Initialize();
    GameRunMenus();
    KestrelEngine_Terminate();
    KestrelSound_Terminate();
    return true;
}
