#include "support/ToolkitEnvironment.h"

#include <wx/app.h>
#include <wx/confbase.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

namespace
{
// The toolkit shows errors, warnings and messages to the player in boxes of their own; the game
// must never let one through, and in a test one would only wait for a click.
class FailingLog : public wxLog
{
protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Message)
            ADD_FAILURE() << "the toolkit would show the player: " << message.utf8_str();
    }
};
} // namespace

void ToolkitEnvironment::SetUp()
{
    static int argc = 1;
    static char name[] = "orbvault";
    static char* argv[] = { name, nullptr };
    wxApp::SetInstance(new wxApp());
    ASSERT_TRUE(wxEntryStart(argc, argv));
    wxTheApp->SetAppName("orbvault");
    wxTheApp->CallOnInit();
    wxImage::AddHandler(new wxPNGHandler);
    delete wxLog::SetActiveTarget(new FailingLog);
    wxSetAssertHandler(
        [](const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
        {
            ADD_FAILURE() << "toolkit assertion " << cond.utf8_str() << " (" << msg.utf8_str() << ") in "
                          << func.utf8_str() << " at " << file.utf8_str() << ":" << line;
        });
}

void ToolkitEnvironment::TearDown()
{
    delete wxConfigBase::Set(nullptr);
    wxEntryCleanup();
}

void Pump()
{
    for (int i = 0; i < 5; ++i)
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
}
