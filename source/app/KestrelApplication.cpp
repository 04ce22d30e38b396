#include <wx/wx.h>

#include "KestrelApplication.h"

#include "KestrelConfiguration.h"
#include "KestrelDialogPads.h"
#include "KestrelDisplay.h"
#include "KestrelEngine.h"
#include "KestrelMacSound.h"
#include "KestrelMenu.h"
#include "KestrelVersion.h"
#include "Language.h"
#include "Lifecycle.h"
#include "Menus.h"
#include "ScreenSaver.h"
#include "string/format.h"
#include "ui/Image.h"
#include "ui/LicenseAgreementDialog.h"
#include "util/InstallPaths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

#include <wx/apptrait.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

const wxEventType kStartupEventType = wxNewEventType();

const char kApplicationResourceName[] = "orbvault";

const char kLicenseAgreement[]
    = "Orb Vault\n"
      "Licence\n"
      "\n"
      "Please read this before you play. By choosing Agree you accept it.\n"
      "\n"
      "1. Licence. Orb Vault is free software under the MIT licence. You may use, copy, "
      "change, merge, publish, share and sell copies of it, and let others do so, as long "
      "as the copyright notice and the licence text (the LICENSE file that comes with the "
      "game) go with every copy or substantial part of it. The lettering in the game's "
      "pictures is set in the Comfortaa typeface, used under the SIL Open Font Licence 1.1.\n"
      "\n"
      "2. Your settings. The game keeps your choices, your progress and your best times "
      "in one settings file in your home folder. It sends nothing anywhere and collects "
      "nothing about you.\n"
      "\n"
      "3. Play well. The game runs full screen and plays sound and music. Take a break "
      "now and then, and keep the volume at a comfortable level.\n"
      "\n"
      "4. No warranty. The game is provided as it is, without warranty of any kind, "
      "express or implied. The authors and copyright holders are not liable for any "
      "claim, damage or other liability that comes from the game or from using it.\n"
      "\n"
      "If you do not agree, choose Cancel and the game will close.\n";

namespace
{

// The resources folder of the installed game: the binary and its data may sit in any install folders
// (Debian puts games in /usr/games and their data in /usr/share/games), so the folder is found from
// where the binary is, through the folders the build was configured with.
class CKestrelStandardPaths : public wxStandardPaths
{
public:
    CKestrelStandardPaths()
        : mResources(wxString::FromUTF8(
            ResolveDataFolder(std::string(GetExecutablePath().utf8_str()), ORBVAULT_INSTALL_BINDIR,
                ORBVAULT_INSTALL_DATADIR, ORBVAULT_INSTALL_FULL_DATADIR, kApplicationResourceName)))
    {
    }
    wxString GetDataDir() const override { return mResources; }
    wxString GetResourcesDir() const override { return mResources; }

private:
    wxString mResources;
};

class CKestrelAppTraits : public wxGUIAppTraits
{
public:
    wxStandardPaths& GetStandardPaths() override
    {
        static CKestrelStandardPaths paths;
        return paths;
    }
};

} // namespace

wxAppTraits* CKestrelApplication::CreateTraits()
{
    return new CKestrelAppTraits;
}

namespace
{
// Set once a signal asked the game to end; the game starts nothing more after that.
bool sQuitRequested = false;
// The box that says why the game cannot start, while it is up: a signal closes it.
wxMessageDialog* sFailureBox = nullptr;
// Set when the player declined the agreement.
bool sAgreementDeclined = false;

// The pictures without which no menu or level can be seen, or a level cannot be played: the stars are
// a level's goal, the digits count the bubbles left, the backgrounds clear each frame.
const char* const kEssentialImages[] = { "button_normal", "button_focused", "button_selected", "bubble",
    "center", "dispenser", "stages", "levels", "star", "text_numbers", "backgrounds" };

// A signal (logout, shutdown, kill) ends the game as Quit does: the menus and screens unwind, the
// session saves, the sound closes and the program exits with 0.
void QuitFromOutside()
{
    sQuitRequested = true;
    KestrelEngine_RequestQuit();
    // A native box runs a loop of its own that no toolkit call ends.
    if (sFailureBox != nullptr)
        PlatformLifecycle_DismissMessageBox(sFailureBox->GetHandle());
    // Before the game window exists only the agreement or the display dialog can be up.
    for (wxWindow* window : wxTopLevelWindows)
        if (wxDialog* dialog = dynamic_cast<wxDialog*>(window))
            if (dialog->IsModal() && KestrelEngine_Private_GetDialogWindow() != dialog)
                dialog->EndModal(wxID_CANCEL);
}

// A second copy of the game asked this one to come to the front.
void RaiseFromOutside()
{
    KestrelEngine_Raise();
    for (wxWindow* window : wxTopLevelWindows)
        if (window->IsShown())
            window->Raise();
}

// The X display went away: nothing on screen can be saved from closing, but the progress can.
void DisplayLost()
{
    config_flush();
    KestrelSound_Terminate();
}

// The desktop names no language: the locale it asks for is the C library's own ("C", "C.UTF-8",
// "POSIX", or none at all) and no list of languages is set. The toolkit would take that for American
// English and find its locale only after trying every spelling of the name in vain, to end with the
// locale in force and no catalogue: nothing is worth that search.
bool DesktopHasNoLanguage()
{
    const char* list = std::getenv("LANGUAGE");
    if (list != nullptr && list[0] != '\0')
        return false;
    const char* name = nullptr;
    for (const char* variable : { "LC_ALL", "LC_MESSAGES", "LANG" })
    {
        name = std::getenv(variable);
        if (name != nullptr && name[0] != '\0')
            break;
    }
    if (name == nullptr || name[0] == '\0')
        return true;
    return std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 || std::strncmp(name, "C.", 2) == 0;
}

// The application icon at every size the hicolor theme holds, from the data root the resource folder
// sits in (share/ or, in the games layout, share/ above share/games/).
std::vector<std::string> IconFiles()
{
    std::vector<std::string> files;
    wxFileName folder = wxFileName::DirName(wxStandardPaths::Get().GetResourcesDir());
    for (int up = 0; up < 2 && files.empty() && folder.GetDirCount() > 0; ++up)
    {
        folder.RemoveLastDir();
        for (int size : { 16, 32, 48, 64, 128, 256 })
        {
            const wxString file = folder.GetPath()
                + wxString::Format("/icons/hicolor/%dx%d/apps/%s.png", size, size, kApplicationResourceName);
            if (wxFileExists(file))
                files.push_back(std::string(file.utf8_str()));
        }
    }
    return files;
}
} // namespace

void KestrelApplication_UseDesktopLanguage()
{
    // The toolkit's standard paths need a running application; the kernel knows the path as well.
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string executable = length > 0 ? std::string(path, size_t(length)) : std::string();
    Language_SetLocaleFolder(ResolveDataFolder(executable, ORBVAULT_INSTALL_BINDIR,
        ORBVAULT_INSTALL_DATAROOTDIR, ORBVAULT_INSTALL_FULL_DATAROOTDIR, "locale"));
    Language_Apply(0);
}

bool KestrelApplication_AgreementDeclined()
{
    return sAgreementDeclined;
}

// clang-format off
wxBEGIN_EVENT_TABLE(CKestrelApplication, wxApp)
    EVT_COMMAND(kStartupEventId, kStartupEventType, CKestrelApplication::OnStartupMessage)
    EVT_ACTIVATE_APP(CKestrelApplication::OnActivateApp)
wxEND_EVENT_TABLE()
    // clang-format on

    bool CKestrelApplication::OnInit()
{
    SetAppName(kApplicationResourceName);
    // The game ends its main loop itself once its window has gone.
    SetExitOnFrameDelete(false);

    wxImage::AddHandler(new wxPNGHandler);

    wxLocale locale;
    if (!DesktopHasNoLanguage())
    {
        // An unknown or uninstalled system language is not worth a message.
        wxLogNull noLog;
        // A language the toolkit does not know (or a locale that is not installed) stays as it is.
        const int language = wxLocale::GetSystemLanguage();
        if (language != wxLANGUAGE_UNKNOWN)
            locale.Init(language, wxLOCALE_LOAD_DEFAULT);
    }

    if (AnotherCopyRuns())
        return true;
    // The catalogues sit in the freedesktop place under the install prefix (share/locale), whatever
    // folder the game's own data is in; the failures below already speak the desktop's language.
    Language_SetLocaleFolder(ResolveDataFolder(
        std::string(wxStandardPaths::Get().GetExecutablePath().utf8_str()), ORBVAULT_INSTALL_BINDIR,
        ORBVAULT_INSTALL_DATAROOTDIR, ORBVAULT_INSTALL_FULL_DATAROOTDIR, "locale"));
    Language_Apply(0);
    PlatformLifecycle_WatchSignals(QuitFromOutside, RaiseFromOutside);
    PlatformLifecycle_SetDefaultIcons(IconFiles());
    PlatformLifecycle_OnDisplayLost(DisplayLost);

    const wxString resources = wxStandardPaths::Get().GetResourcesDir();
    if (!wxDirExists(resources))
    {
        FailStartup(
            Format(Translate("Orb Vault cannot find its resource folder %1. Please reinstall the game."),
                std::string(resources.utf8_str())));
        return true;
    }
    for (const char* name : kEssentialImages)
        if (!CheckPngImage(name))
        {
            FailStartup(Format(Translate("Orb Vault cannot load %1.png from its resource folder %2. Please "
                                         "reinstall the game."),
                name, std::string(resources.utf8_str())));
            return true;
        }
    std::string problem;
    if (!PlatformLifecycle_CheckOpenGL(problem))
    {
        FailStartup(Format(Translate("Orb Vault cannot draw: %1."), problem));
        return true;
    }

    config_init();
    Language_Apply(config_get_language());

    if (config_get_eula_version() <= 0)
    {
        int result = wxID_CANCEL;
        {
            CLicenseAgreementDialog dialog(kLicenseAgreement);
            result = KestrelEngine_ShowModalWithPads(dialog);
        }
        if (result != wxID_OK)
        {
            // A signal closed the agreement: the game ends as Quit does. Declined, it ends unstarted.
            if (sQuitRequested)
            {
                mEnded = true;
                mExitCode = 0;
                return true;
            }
            sAgreementDeclined = true;
            return false;
        }
        config_set_eula_version(1);
        config_flush();
    }

    wxCommandEvent startup(kStartupEventType, kStartupEventId);
    AddPendingEvent(startup);
    return true;
}

int CKestrelApplication::OnRun()
{
    if (mEnded)
        return mExitCode;
    return wxApp::OnRun();
}

int CKestrelApplication::FilterEvent(wxEvent& event)
{
    // Once a window has its X window (before it is mapped), and again when shown.
    if (event.GetEventType() == wxEVT_CREATE || event.GetEventType() == wxEVT_SHOW)
        if (wxTopLevelWindow* window = wxDynamicCast(event.GetEventObject(), wxTopLevelWindow))
            PlatformLifecycle_MarkWindow(window->GetHandle(), kPrefAppName);
    return -1;
}

int CKestrelApplication::OnExit()
{
    PlatformScreenSaver_Release();
    PlatformLifecycle_ReleaseInstance();
    return wxApp::OnExit();
}

bool CKestrelApplication::AnotherCopyRuns()
{
    std::string problem;
    const std::string folder = PlatformLifecycle_LockFolder(problem);
    const PlatformInstance found = PlatformLifecycle_ClaimInstance(folder, kPrefAppName, problem);
    // Without a safe lock the game still plays; the player hears why a second copy may start.
    if (found == kInstanceUnchecked)
        std::fprintf(stderr, "orbvault: nothing keeps a second copy from starting: %s\n", problem.c_str());
    else if (!problem.empty())
        std::fprintf(stderr, "orbvault: %s\n", problem.c_str());
    if (found != kInstanceAnother)
        return false;
    mEnded = true;
    mExitCode = 0;
    return true;
}

void CKestrelApplication::FailStartup(const std::string& reason)
{
    std::fprintf(stderr, "orbvault: %s\n", reason.c_str());
    std::fflush(stderr);
    if (!sQuitRequested)
    {
        wxMessageDialog box(nullptr, wxString::FromUTF8(reason.c_str()), "Orb Vault", wxOK | wxICON_ERROR);
        sFailureBox = &box;
        KestrelEngine_ShowModalWithPads(box);
        sFailureBox = nullptr;
    }
    mEnded = true;
    mExitCode = 1;
}

void CKestrelApplication::OnStartupMessage(wxCommandEvent&)
{
    if (!sQuitRequested)
        ShowGameWindow();
    ExitMainLoop();
}

void CKestrelApplication::OnActivateApp(wxActivateEvent& event)
{
    KestrelEngine_NotifyActivateApp(event.GetActive());
    event.Skip();
}

bool CKestrelApplication::ShowGameWindow()
{
    if (!KestrelDisplay_ChooseDisplay(false))
        return true;
    if (sQuitRequested)
        return true;
    KestrelSound_Initialize();
    KestrelEngine_Initialize();
    if (sQuitRequested)
        KestrelEngine_RequestQuit();
    GameRunMenus();
    KestrelEngine_Terminate();
    KestrelSound_Terminate();
    // Whatever way the game ended, its progress is on disk before the toolkit's clean-up.
    config_flush();
    return true;
}
