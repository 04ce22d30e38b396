// Feeds arbitrary bytes to the settings store as its file, then loads, reads, writes and reloads it, all
// in memory: a save to disk per input would spend the run waiting on fsync.
// Any log message or assertion that escapes the store's own silencing aborts the run, because in the
// game it would print to the terminal or pop up a dialog.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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

void AbortOnAssert(
    const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    std::fprintf(stderr, "toolkit assertion escaped: %s:%d %s %s %s\n",
        static_cast<const char*>(file.utf8_str()), line, static_cast<const char*>(func.utf8_str()),
        static_cast<const char*>(cond.utf8_str()), static_cast<const char*>(msg.utf8_str()));
    std::abort();
}

struct Toolkit
{
    Toolkit()
    {
        if (!wxInitialize())
            std::abort();
        delete wxLog::SetActiveTarget(new CAbortingLog);
        wxSetAssertHandler(AbortOnAssert);
    }
};

// The toolkit is not instrumented, so the fuzzer's only view of how far parsing got is through
// these branches: one per setting read away from its default, and loops whose hit counts grow
// with the number of array entries read.
int Checksum()
{
    int changed = 0;
#define READ(name, def)                                                                                      \
    if (config_get_##name() != (def))                                                                        \
        ++changed;
    READ(player_difficulty, 1)
    READ(music_control, 2)
    READ(has_run_tutorial, 0)
    READ(control_speed, 1)
    READ(control_direction, 0)
    READ(control_fire, 32)
    READ(control_left, 314)
    READ(control_right, 316)
    READ(current_stage_easy, 0)
    READ(current_stage_medium, 0)
    READ(current_stage_hard, 0)
    READ(max_level_easy, 0)
    READ(max_level_medium, 0)
    READ(max_level_hard, 0)
    READ(eula_version, 0)
    READ(display_index, -1)
    READ(display_client_top, 0)
    READ(display_client_left, 0)
    READ(display_client_width, 0)
    READ(display_client_height, 0)
    READ(display_game_width, 0)
    READ(display_game_height, 0)
    READ(display_game_depth, 0)
#undef READ
    for (unsigned stage = 0; stage < 4; ++stage)
    {
        if (config_get_current_level_easy(stage) != 0)
            ++changed;
        if (config_get_current_level_medium(stage) != 0)
            ++changed;
        if (config_get_current_level_hard(stage) != 0)
            ++changed;
    }
    const int* easy = config_array_get_high_scores_easy();
    const int* medium = config_array_get_high_scores_medium();
    const int* hard = config_array_get_high_scores_hard();
    for (int i = 0; i < 40; ++i)
    {
        if (easy[i] != 0)
            ++changed;
        if (medium[i] != 0)
            ++changed;
        if (hard[i] != 0)
            ++changed;
    }
    return changed;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Toolkit toolkit;
    config_init_from_bytes(std::string(reinterpret_cast<const char*>(data), size));
    volatile int sink = Checksum();
    (void)sink;

    // Write into whatever was read, then make sure the written bytes read back what was set.
    const int music = size > 0 ? data[0] % 3 : 1;
    config_set_music_control(music);
    config_set_high_scores_hard(39, music + 1);
    config_set_current_level(1, 3, 9);
    const std::string written = config_serialise();
    config_init_from_bytes(written);
    if (config_get_music_control() != music || config_array_get_high_scores_hard()[39] != music + 1
        || config_get_current_level_medium(3) != 9)
    {
        std::fprintf(stderr,
            "a value set and serialised did not read back (music %d, score %d, level %d) from:\n%s\n",
            config_get_music_control(), config_array_get_high_scores_hard()[39],
            config_get_current_level_medium(3), written.c_str());
        std::abort();
    }
    delete wxConfigBase::Set(nullptr);
    return 0;
}
