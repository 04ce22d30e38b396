// Feeds arbitrary bytes to the settings store as its file, then loads, reads, writes and reloads it.
// Any log message or assertion that escapes the store's own silencing aborts the run, because in the
// game it would print to the terminal or pop up a dialog.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <wx/confbase.h>
#include <wx/init.h>
#include <wx/log.h>

#include "KestrelConfiguration.h"
#include "Settings.h"

namespace
{
class CAbortingLog : public wxLog
{
protected:
    void DoLogRecord(wxLogLevel, const wxString& msg, const wxLogRecordInfo&) override
    {
        std::fprintf(stderr, "toolkit log escaped: %s\n", static_cast<const char*>(msg.utf8_str()));
        std::abort();
    }
};

void AbortOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    std::fprintf(stderr, "toolkit assertion escaped: %s:%d %s %s %s\n", static_cast<const char*>(file.utf8_str()),
        line, static_cast<const char*>(func.utf8_str()), static_cast<const char*>(cond.utf8_str()),
        static_cast<const char*>(msg.utf8_str()));
    std::abort();
}

struct Sandbox
{
    Sandbox()
    {
        char pattern[] = "/tmp/orbvault-fuzz-settings-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            std::abort();
        root = pattern;
        setenv("HOME", root.c_str(), 1);
        setenv("XDG_CONFIG_HOME", root.c_str(), 1);
        file = root + "/net.amberlantern.OrbVault.conf";
        if (!wxInitialize())
            std::abort();
        delete wxLog::SetActiveTarget(new CAbortingLog);
        wxSetAssertHandler(AbortOnAssert);
    }
    std::string root;
    std::string file;
};

int Checksum()
{
    int sum = 0;
    const int scalars[] = { config_get_player_difficulty(), config_get_music_control(), config_get_has_run_tutorial(),
        config_get_control_speed(), config_get_control_direction(), config_get_control_fire(),
        config_get_control_left(), config_get_control_right(), config_get_current_stage_easy(),
        config_get_current_stage_medium(), config_get_current_stage_hard(), config_get_max_level_easy(),
        config_get_max_level_medium(), config_get_max_level_hard(), config_get_eula_version(),
        config_get_display_index(), config_get_display_client_top(), config_get_display_client_left(),
        config_get_display_client_width(), config_get_display_client_height(), config_get_display_game_width(),
        config_get_display_game_height(), config_get_display_game_depth() };
    for (int v : scalars)
        sum ^= v;
    for (unsigned stage = 0; stage < 4; ++stage)
        sum ^= config_get_current_level_easy(stage) ^ config_get_current_level_medium(stage)
            ^ config_get_current_level_hard(stage);
    const int* arrays[] = { config_array_get_high_scores_easy(), config_array_get_high_scores_medium(),
        config_array_get_high_scores_hard() };
    for (const int* a : arrays)
        for (int i = 0; i < 40; ++i)
            sum ^= a[i];
    return sum;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Sandbox sandbox;
    std::FILE* f = std::fopen(sandbox.file.c_str(), "wb");
    if (f == nullptr)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    config_init();
    volatile int sink = Checksum();
    (void)sink;

    // Write into whatever was read, then make sure the written file reads back what was set.
    const int music = size > 0 ? data[0] : 7;
    config_set_music_control(music);
    config_set_high_scores_hard(39, music + 1);
    config_set_current_level(1, 3, 9);
    config_flush();
    config_init();
    if (config_get_music_control() != music || config_array_get_high_scores_hard()[39] != music + 1
        || config_get_current_level_medium(3) != 9) {
        std::fprintf(stderr, "a value set and flushed did not read back\n");
        std::abort();
    }
    delete wxConfigBase::Set(nullptr);
    return 0;
}
