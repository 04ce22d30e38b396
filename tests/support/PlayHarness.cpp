#include "support/PlayHarness.h"

#include "support/ToolkitEnvironment.h"
#include "support/WindowManagerSupport.h"

#include "KestrelConfiguration.h"
#include "KestrelDisplay.h"
#include "KestrelEngine.h"
#include "KestrelMacSound.h"
#include "KestrelMenu.h"
#include "Language.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/timer.h>

#include <GL/gl.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <unistd.h>

namespace
{
std::deque<PlayHarness::Step> sScript;
uint64_t sClock = 1000000;

// True while a step of the script runs.
bool sInStep = false;

// Every reading moves the clock by 16 ms, so frames are 16 ms long whatever the machine does.
wxLongLong ScriptedClock()
{
    sClock += 16;
    // A step can read the clock itself: the menu a key of its opens polls the pads, and the pads read
    // the clock, from the timers of the menu's modal loop, before the step returns. The script must
    // not run inside its own step, where that step would run a second time and be dropped while it
    // still runs, and the step after it dropped in its place.
    if (sInStep)
        return wxLongLong((wxLongLong_t)sClock);
    struct InStep
    {
        InStep() { sInStep = true; }
        ~InStep() { sInStep = false; }
    } inStep;
    while (!sScript.empty() && sScript.front()())
        sScript.pop_front();
    return wxLongLong((wxLongLong_t)sClock);
}

// Ends the first menu dialog that registers itself with the engine.
class CMenuEnder : public wxTimer
{
public:
    int mResult = 0;
    void Notify() override
    {
        if (gEngineData && gEngineData->dialog)
        {
            Stop();
            gEngineData->dialog->EndModal(mResult);
        }
    }
};
CMenuEnder* sMenuEnder = nullptr;

class CPlayEnvironment : public ToolkitEnvironment
{
public:
    void SetUp() override
    {
        // Settings go to a scratch home, so tests neither see nor touch the player's.
        char home[] = "/tmp/orbvault-play-XXXXXX";
        ASSERT_NE(mkdtemp(home), nullptr);
        mHome = home;
        setenv("HOME", home, 1);
        setenv("XDG_CONFIG_HOME", home, 1);
        setenv("XDG_DATA_HOME", home, 1);

        // Under the game's name the resources are found in <prefix>/share/orbvault, beside bin/ of
        // the build tree.
        ToolkitEnvironment::SetUp();
        if (::testing::Test::HasFatalFailure())
            return;
        config_init();
        // The desktop's language, as the game takes it when nothing is chosen (the tests run in a plain
        // locale: English).
        Language_SetLocaleFolder(ORBVAULT_LOCALE_DIR);
        Language_Apply(0);

        KestrelSound_Initialize();
        ASSERT_TRUE(KestrelDisplay_ChooseDisplay(false));
        KestrelEngine_Initialize();
        ASSERT_NE(gEngineData, nullptr);
        WindowManagerSupport::Settle(gEngineData->frame);
        // The game shows a frame before anything reads one back; OpenGL takes the canvas's buffers
        // as the window manager left them from that frame on.
        KestrelEngine_BeginFrame();
        KestrelEngine_EndFrame();
        KestrelEngine_SetTimeSource(ScriptedClock);
        sMenuEnder = new CMenuEnder;
    }

    void TearDown() override
    {
        delete sMenuEnder;
        KestrelEngine_SetTimeSource(nullptr);
        KestrelEngine_Terminate();
        KestrelSound_Terminate();
        ToolkitEnvironment::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(mHome, ignored);
    }

private:
    std::string mHome;
};

::testing::Environment* const sEnvironment = ::testing::AddGlobalTestEnvironment(new CPlayEnvironment);
}

void PlayHarness::SetScript(std::initializer_list<Step> steps)
{
    sScript.assign(steps.begin(), steps.end());
}

void PlayHarness::AppendStep(Step step)
{
    sScript.push_back(std::move(step));
}

void PlayHarness::ClearScript()
{
    sScript.clear();
}

bool PlayHarness::ScriptDone()
{
    return sScript.empty();
}

void* PlayHarness::CurrentData()
{
    return gEngineData ? gEngineData->handler_data : nullptr;
}

void PlayHarness::Send(unsigned code, int key)
{
    if (gEngineData && gEngineData->handler)
        gEngineData->handler(gEngineData->handler_data, code, &key);
}

void PlayHarness::SendMouse(unsigned code, int x, int y)
{
    // Mouse payloads arrive with y downward.
    CScreenPoint point(x, KestrelEngine_GetHeight() - y);
    if (gEngineData && gEngineData->handler)
        gEngineData->handler(gEngineData->handler_data, code, &point);
}

void PlayHarness::Type(int key)
{
    Send(kEventKeyDown, key);
    Send(kEventChar, key);
    Send(kEventKeyUp, key);
}

void PlayHarness::EndNextMenu(int result)
{
    sMenuEnder->mResult = result;
    sMenuEnder->Start(20);
}

std::string PlayHarness::ReadFrame(int& width, int& height)
{
    const CScreenSize size = KestrelEngine_GetSize();
    width = size.width;
    height = size.height;
    std::string pixels((size_t)width * height * 3, '\0');
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, &pixels[0]);
    return pixels;
}

void PlayHarness::ResetQuit()
{
    if (gEngineData)
        gEngineData->quit = false;
}
