#include "support/MenuTestSupport.h"

#include "Display.h"
#include "KestrelConfiguration.h"

#include <cstdlib>
#include <deque>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <wx/app.h>
#include <wx/confbase.h>
#include <wx/timer.h>
#include <wx/utils.h>

namespace
{
// The toolkit for the whole test program.
::testing::Environment* const gToolkit = ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

char gScriptedMark;

// Polls for the next menu to come up and runs its script inside the menu's modal loop.
class MenuScripter : public wxTimer
{
public:
    void Notify() override
    {
        if (mRunning)
            return;
        CKestrelMenu* menu = gEngineData ? gEngineData->dialog : nullptr;
        if (!menu || !menu->IsModal() || !menu->IsShown())
            return;
        if (menu->GetClientData() == &gScriptedMark)
        {
            // 20 seconds at one tick every 20 ms.
            if (++mTicksOpen == 1000)
            {
                ADD_FAILURE() << "a menu was left open by its script";
                menu->EndModal(kMenuLeftOpen);
            }
            return;
        }
        menu->SetClientData(&gScriptedMark);
        mTicksOpen = 0;
        if (mScripts.empty())
        {
            ADD_FAILURE() << "a menu came up that no script expected";
            menu->EndModal(kMenuLeftOpen);
            return;
        }
        MenuScript script = mScripts.front();
        mScripts.pop_front();
        ++mScripted;
        mRunning = true;
        // The menu settles first (its initial focus, its painting), as it has by the time a player acts.
        Pump();
        script(*menu);
        mRunning = false;
    }

    std::deque<MenuScript> mScripts;
    int mScripted = 0;
    int mTicksOpen = 0;
    bool mRunning = false;
};
MenuScripter* gScripter = nullptr;
} // namespace

TestEngine::TestEngine(int width, int height)
{
    gEngineData = new KestrelEngineData();
    gEngineData->active = true;
    gEngineData->frame = new CGameFrame();
    gEngineData->stage = new CGameStage(gEngineData->frame);
    // Undecorated, as the game window is full screen: a window manager's title bar would take its
    // height from the canvas, which the menus are measured against.
    PlatformDisplay_SetDecorated(gEngineData->frame, false);
    gEngineData->frame->SetSize(0, 0, width, height);
    gEngineData->stage->SetSize(0, 0, width, height);
    gEngineData->frame->Show();
    gEngineData->size = CScreenSize(width, height);
    // As the engine leaves it: the canvas has the keyboard.
    gEngineData->stage->SetFocus();
    Pump();
}

TestEngine::~TestEngine()
{
    if (gScripter)
    {
        EXPECT_TRUE(gScripter->mScripts.empty()) << "scripted menus never came up";
        gScripter->Stop();
        gScripter->mScripts.clear();
        gScripter->mScripted = 0;
    }
    // Gone from the screen at once, so the next test's windows are the only ones shown.
    gEngineData->frame->Hide();
    gEngineData->frame->Destroy();
    Pump();
    for (int i = 0; i < 10 && wxTheApp->ProcessIdle(); ++i)
        Pump();
    delete gEngineData;
    gEngineData = nullptr;
}

int TestSettingsStore::sNewestGeneration = 0;

TestSettingsStore::TestSettingsStore()
{
    char pattern[] = "/tmp/orbvault-menus-XXXXXX";
    mHome = mkdtemp(pattern);
    setenv("HOME", mHome.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (mHome + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (mHome + "/.local/share").c_str(), 1);
    delete wxConfigBase::Set(nullptr);
    config_init();
    mGeneration = ++sNewestGeneration;
}

TestSettingsStore::~TestSettingsStore()
{
    // A store made after this one has replaced it; that one is not ours to close.
    if (mGeneration == sNewestGeneration)
        delete wxConfigBase::Set(nullptr);
    std::string command = "rm -rf '" + mHome + "'";
    (void)std::system(command.c_str());
}

std::string TestSettingsStore::Read(const char* key) const
{
    wxString value;
    if (!wxConfigBase::Get()->Read(key, &value))
        return "";
    return std::string(value.utf8_str());
}

std::string TestSettingsStore::FileContents() const
{
    std::string found;
    std::string command = "find '" + mHome + "' -type f";
    FILE* pipe = popen(command.c_str(), "r");
    char line[4096];
    while (pipe && fgets(line, sizeof line, pipe))
    {
        std::string path(line);
        path.erase(path.find_last_not_of("\n") + 1);
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        found += text.str();
    }
    if (pipe)
        pclose(pipe);
    return found;
}

void ScriptMenus(const std::vector<MenuScript>& scripts)
{
    if (!gScripter)
        gScripter = new MenuScripter;
    for (const MenuScript& script : scripts)
        gScripter->mScripts.push_back(script);
    if (!gScripter->IsRunning())
        gScripter->Start(20);
}

int RunMenu(CKestrelMenu& menu, const MenuScript& script)
{
    ScriptMenus({ script });
    return menu.ShowModal();
}

int MenusScripted()
{
    return gScripter ? gScripter->mScripted : 0;
}

void SendChar(wxWindow* window, int keyCode, int modifiers)
{
    wxKeyEvent event(wxEVT_CHAR);
    event.m_keyCode = keyCode;
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
    event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    window->GetEventHandler()->ProcessEvent(event);
}

void PressKey(wxWindow* window, int keyCode, int modifiers)
{
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = keyCode;
    down.SetEventObject(window);
    down.SetId(window->GetId());
    down.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
    down.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    if (!window->GetEventHandler()->ProcessEvent(down))
        SendChar(window, keyCode, modifiers);
}

CKestrelMenuButton* FindButton(wxWindow* parent, const wxString& title)
{
    for (wxWindow* child : parent->GetChildren())
    {
        CKestrelMenuButton* button = dynamic_cast<CKestrelMenuButton*>(child);
        if (button && button->GetButtonTitle() == title)
            return button;
    }
    return nullptr;
}
