#include "KestrelConfiguration.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/confbase.h>
#include <wx/convauto.h>
#include <wx/defs.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/stdpaths.h>

#include "KestrelVersion.h"
#include "Settings.h"
#include "string/TextMarks.h"
#include "string/format.h"

ConfigurationSettings gConfigurationSettings;
WindowOptions gWindowOptions;
PlayRecord gPlayRecords[3];

namespace
{
// Keeps the toolkit silent while it works on the store: a damaged file must not print to the
// terminal or pop up a log window or an assertion dialog.
class CQuietToolkit
{
public:
    CQuietToolkit()
        : mAssertHandler(wxSetAssertHandler(nullptr))
    {
    }
    ~CQuietToolkit() { wxSetAssertHandler(mAssertHandler); }

private:
    wxLogNull mNoLog;
    wxAssertHandler_t mAssertHandler;
};

// Reads the settings file in whatever encoding it comes in, but always writes UTF-8: the file is
// written without a byte order mark, so anything else would not read back on the next run. A damaged
// file can decode to characters that have no UTF-8 form; they are written as U+FFFD, since refusing
// them would make every later write of the settings fail.
class CSettingsEncoding : public wxConvAuto
{
public:
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override
    {
        if (srcLen == wxNO_LEN)
            srcLen = std::wcslen(src) + 1;
        size_t need = 0;
        for (size_t i = 0; i < srcLen; ++i)
            need += Encode(Scalar(src, i, srcLen), nullptr);
        if (dst == nullptr)
            return need;
        if (dstLen < need)
            return wxCONV_FAILED;
        for (size_t i = 0; i < srcLen; ++i)
            dst += Encode(Scalar(src, i, srcLen), dst);
        return need;
    }
    // A NUL inside the file reads as U+FFFD, as it is written: a line must read back the same after a
    // save, or keys added to it would land in another group on the next run.
    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen = wxNO_LEN) const override
    {
        const size_t n = wxConvAuto::ToWChar(dst, dstLen, src, srcLen);
        if (dst != nullptr && n != wxCONV_FAILED)
        {
            // Only a NUL-terminated source ends in a terminator of its own.
            const size_t end = srcLen == wxNO_LEN && n > 0 ? n - 1 : n;
            for (size_t i = 0; i < end; ++i)
                if (dst[i] == L'\0')
                    dst[i] = static_cast<wchar_t>(0xFFFD);
        }
        return n;
    }
    size_t GetMBNulLen() const override { return 1; }
    wxMBConv* Clone() const override { return new CSettingsEncoding(*this); }

private:
    // A NUL inside a line would end it early when the store writes it, joining it to the next line;
    // only the terminator may be NUL.
    static uint32_t Scalar(const wchar_t* src, size_t i, size_t srcLen)
    {
        const uint32_t u = static_cast<uint32_t>(src[i]);
        if (u == 0 && i + 1 < srcLen)
            return 0xFFFD;
        return u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u;
    }
    // Writes the UTF-8 form of u to out (when not null) and returns its length.
    static size_t Encode(uint32_t u, char* out)
    {
        unsigned char b[4];
        size_t n;
        if (u < 0x80)
        {
            b[0] = static_cast<unsigned char>(u);
            n = 1;
        }
        else if (u < 0x800)
        {
            b[0] = static_cast<unsigned char>(0xC0 | (u >> 6));
            b[1] = static_cast<unsigned char>(0x80 | (u & 0x3F));
            n = 2;
        }
        else if (u < 0x10000)
        {
            b[0] = static_cast<unsigned char>(0xE0 | (u >> 12));
            b[1] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            b[2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
            n = 3;
        }
        else
        {
            b[0] = static_cast<unsigned char>(0xF0 | (u >> 18));
            b[1] = static_cast<unsigned char>(0x80 | ((u >> 12) & 0x3F));
            b[2] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            b[3] = static_cast<unsigned char>(0x80 | (u & 0x3F));
            n = 4;
        }
        if (out != nullptr)
            std::memcpy(out, b, n);
        return n;
    }
};

SettingsSaveHook sSaveHook = nullptr;

bool StepAllowed(SettingsSaveStep step)
{
    if (sSaveHook != nullptr && !sSaveHook(step))
    {
        errno = EIO;
        return false;
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a rename or removal in the folder durable.
bool SyncFolder(const std::string& folder)
{
    if (!StepAllowed(kSaveOpenFolder))
        return false;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = StepAllowed(kSaveSyncFolder) && fsync(fd) == 0;
    close(fd);
    return ok;
}

// Reads a whole regular file of at most kSettingsFileSizeLimit bytes. On failure trouble, if given,
// gets the cause and the errno. A FIFO or a device is never opened: a FIFO would block the open for
// good.
bool ReadSmallFile(const std::string& path, std::string& bytes, SettingsTrouble* trouble = nullptr)
{
    SettingsTroubleCause why = SettingsTroubleCause::kError;
    int error = 0;
    struct stat st;
    bool ok = false;
    if (lstat(path.c_str(), &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        why = SettingsTroubleCause::kNotRegularFile;
    else if (st.st_size > kSettingsFileSizeLimit)
        why = SettingsTroubleCause::kTooLarge;
    else
    {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            error = errno;
        else
        {
            ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kSettingsFileSizeLimit;
            if (!ok)
                why = SettingsTroubleCause::kChangedWhileRead;
            bytes.clear();
            char buf[4096];
            while (ok)
            {
                const ssize_t n = read(fd, buf, sizeof buf);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                {
                    ok = n == 0;
                    if (!ok)
                        error = errno;
                    break;
                }
                bytes.append(buf, static_cast<size_t>(n));
                ok = bytes.size() <= static_cast<size_t>(kSettingsFileSizeLimit);
                if (!ok)
                    why = SettingsTroubleCause::kTooLarge;
            }
            close(fd);
        }
    }
    if (!ok && trouble != nullptr)
    {
        trouble->cause = why;
        trouble->error = error;
    }
    return ok;
}

// Trouble with the settings file is told once per run: the first line goes to stderr, in English as
// a log line, and to the handler the game installed; later trouble in the same run adds nothing the
// player can act on.
SettingsTrouble sTrouble;
SettingsTroubleHandler sTroubleHandler = nullptr;

const char* Untranslated(const char* text)
{
    return text;
}

void ReportTrouble(const SettingsTrouble& trouble)
{
    if (sTrouble.kind != SettingsTroubleKind::kNone)
        return;
    sTrouble = trouble;
    const std::string line = config_trouble_sentence(trouble, Untranslated);
    std::fprintf(stderr, "orbvault: %s\n", line.c_str());
    if (sTroubleHandler != nullptr)
        sTroubleHandler(line);
}

// Follows the symbolic links that path is (dotfile managers link the settings file into a folder of
// their own) to the name they end at, which may not exist yet. False, with errno set, for a loop, too
// long a chain or a link that cannot be read.
bool FollowLinks(const std::string& path, std::string& target)
{
    std::string current = path;
    for (int hops = 0; hops <= 40; ++hops)
    {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        {
            target = current;
            return true;
        }
        char link[PATH_MAX];
        const ssize_t n = readlink(current.c_str(), link, sizeof link);
        if (n < 0)
            return false;
        if (static_cast<size_t>(n) >= sizeof link)
        {
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string next(link, static_cast<size_t>(n));
        current = !next.empty() && next[0] == '/' ? next : FolderOf(current) + "/" + next;
    }
    errno = ELOOP;
    return false;
}

// What an interrupted save may have left beside the settings file: our own temporary is adopted
// when the settings file is gone and the temporary was written to its end (every line of the
// store ends in a newline), otherwise removed; the toolkit's temporaries (the file's name without
// ".conf" and six random characters), which older builds left behind, are removed.
// The toolkit's are looked for only when leftovers is set: a link's target may sit among the player's
// own files, where a name of that shape is no leftover of ours.
void RecoverInterruptedSave(const std::string& path, bool leftovers)
{
    const std::string temporary = config_temporary_path(path);
    struct stat st;
    if (lstat(temporary.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    {
        std::string bytes;
        const bool complete = ReadSmallFile(temporary, bytes) && !bytes.empty() && bytes.back() == '\n';
        if (complete && lstat(path.c_str(), &st) != 0 && errno == ENOENT
            && rename(temporary.c_str(), path.c_str()) == 0)
            SyncFolder(FolderOf(path));
        else
            unlink(temporary.c_str());
    }

    if (!leftovers)
        return;
    const std::string folder = FolderOf(path);
    std::string stem = path.substr(folder.size() + 1);
    if (stem.size() > 5 && stem.compare(stem.size() - 5, 5, ".conf") == 0)
        stem.resize(stem.size() - 5);
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* e = readdir(dir))
        {
            const std::string name = e->d_name;
            if (name.size() != stem.size() + 6 || name.compare(0, stem.size(), stem) != 0)
                continue;
            bool random = true;
            for (size_t i = stem.size(); i < name.size(); ++i)
                random = random && std::isalnum(static_cast<unsigned char>(name[i]));
            const std::string full = folder + "/" + name;
            if (random && lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                unlink(full.c_str());
        }
        closedir(dir);
    }
}

// The file store of the settings. It creates a missing configuration directory before writing,
// writes through config_save_file, and keeps the toolkit's log quiet when it writes the file on its
// way out at exit. A file it could not read whole is never written, so nothing of it is lost.
class CSettingsStore : public wxFileConfig
{
public:
    // A dotted identifier would lose its last part to the toolkit's ".conf" naming, so the file
    // name is given whole; relative names land in the toolkit's default places for both files.
    // The toolkit reads the player's file (through its links); saves go to target, the file the links
    // end at, so that a link stays a link.
    explicit CSettingsStore(const std::string& target)
        : wxFileConfig(kPrefAppName, kVendorName, FileName(), FileName(),
            wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE, CSettingsEncoding())
        , mPath(target)
        , mWritable(true)
    {
        mSaved = Serialise();
    }

    // A store read from bytes (the file's, with what the toolkit must not see taken out) that saves to
    // target; the old file is written over only once something changed.
    CSettingsStore(wxInputStream& bytes, const std::string& target)
        : wxFileConfig(bytes, CSettingsEncoding())
        , mPath(target)
        , mWritable(true)
    {
        mSaved = Serialise();
    }

    // A store read from bytes that never writes: the settings file is there but unreadable (the bytes
    // are then empty), or the bytes come from elsewhere.
    explicit CSettingsStore(wxInputStream& bytes)
        : wxFileConfig(bytes, CSettingsEncoding())
        , mPath(Path())
        , mWritable(false)
    {
    }

    ~CSettingsStore() override
    {
        CQuietToolkit quiet;
        SaveChanges();
        // Our own save has run; the base class must not write the file its own way.
        DisableAutoSave();
    }

    bool Flush(bool) override { return SaveChanges(); }

    // Writes the store to its file unless it is unchanged since it was read or last written.
    bool SaveChanges()
    {
        const std::string bytes = Serialise();
        if (!mWritable || bytes == mSaved)
            return true;
        const wxString dir = wxStandardPaths::Get().GetUserConfigDir();
        if (!wxDirExists(dir))
            wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        if (!config_save_file(mPath, bytes))
        {
            SettingsTrouble trouble;
            trouble.kind = SettingsTroubleKind::kCannotSave;
            trouble.path = mPath;
            trouble.error = errno;
            ReportTrouble(trouble);
            return false;
        }
        mSaved = bytes;
        return true;
    }

    // The settings file's full path.
    static std::string Path()
    {
        return std::string(GetLocalFile(FileName(), wxCONFIG_USE_LOCAL_FILE).GetFullPath().utf8_str());
    }

    // The bytes a save writes.
    std::string Serialise()
    {
        wxMemoryOutputStream out;
        Save(out, CSettingsEncoding());
        std::string bytes(out.GetLength(), '\0');
        if (!bytes.empty())
            out.CopyTo(&bytes[0], bytes.size());
        return bytes;
    }

private:
    static wxString FileName() { return wxString::FromUTF8(kPrefAppName) + ".conf"; }

    const std::string mPath;
    const bool mWritable;
    std::string mSaved;
};
} // namespace

void SettingInit(int32_t& field, const char* key, int def)
{
    CQuietToolkit quiet;
    long value = def;
    wxConfigBase* config = wxConfigBase::Get();
    // A value that does not fit the field is as unreadable as one that is not a number.
    if (config == nullptr || !config->Read(wxString::FromUTF8(key), &value, static_cast<long>(def))
        || value < INT32_MIN || value > INT32_MAX)
        value = def;
    field = static_cast<int32_t>(value);
}

void SettingInit(int32_t* fields, unsigned count, const char* key_format, int def)
{
    for (unsigned i = 0; i < count; ++i)
    {
        const unsigned number = i + 1;
        SettingInit(fields[i], Format(key_format, number).c_str(), def);
    }
}

void SettingSet(int32_t& field, const char* key, int value)
{
    field = value;
    CQuietToolkit quiet;
    if (wxConfigBase* config = wxConfigBase::Get())
        config->Write(wxString::FromUTF8(key), static_cast<long>(value));
}

void SettingSet(int32_t* fields, unsigned count, unsigned index, const char* key_format, int value)
{
    if (index >= count)
        throw "{22171280-25EF-440a-8E87-D810C59DA456}";
    const unsigned number = index + 1;
    SettingSet(fields[index], Format(key_format, number).c_str(), value);
}

namespace
{
// Rows of the settings table: a single field, an array (its length from its type), and a field whose
// stored value must lie in min..max.
constexpr SettingKey Field(SettingId id, const char* key, int32_t& field, int32_t def)
{
    return { id, key, &field, 1, def, INT32_MIN, INT32_MAX, false };
}
template <unsigned N>
constexpr SettingKey Array(SettingId id, const char* key, int32_t (&fields)[N], int32_t def)
{
    return { id, key, fields, N, def, INT32_MIN, INT32_MAX, false };
}
template <unsigned N>
constexpr SettingKey ArrayInRange(
    SettingId id, const char* key, int32_t (&fields)[N], int32_t def, int32_t min, int32_t max)
{
    return { id, key, fields, N, def, min, max, false };
}
constexpr SettingKey InRange(SettingId id, const char* key, int32_t& field, int32_t def, int32_t min,
    int32_t max, bool checked_on_write)
{
    return { id, key, &field, 1, def, min, max, checked_on_write };
}

// The records the rows point into.
constexpr ConfigurationSettings& kRecord = gConfigurationSettings;
constexpr WindowOptions& kWindow = gWindowOptions;
constexpr PlayRecord (&kRecords)[3] = gPlayRecords;

// Rows of the play records: a count (or day, or time) that is never below zero, and an array of them.
constexpr SettingKey Count(SettingId id, const char* key, int32_t& field)
{
    return { id, key, &field, 1, 0, 0, INT32_MAX, true };
}
template <unsigned N> constexpr SettingKey Counts(SettingId id, const char* key, int32_t (&fields)[N])
{
    return { id, key, fields, N, 0, 0, INT32_MAX, true };
}
} // namespace

constexpr SettingKey kSettingKeys[kSettingCount] = {
    // What was read must be playable: a value no menu stores reads as its default. Writes are not
    // checked; the menus store only what they offer.
    InRange(kSettingPlayerDifficulty, "/Player/Difficulty", kRecord.player_difficulty, 1, 0, 2, false),
    InRange(kSettingMusicControl, "/Player/Music", kRecord.music_control, 2, 0, 2, false),
    InRange(kSettingHasRunTutorial, "/Player/TutorialRun", kRecord.has_run_tutorial, 0, 0, 1, false),
    InRange(kSettingControlSpeed, "/Control/Speed", kRecord.control_speed, 1, 0, 2, false),
    InRange(kSettingControlDirection, "/Control/Direction", kRecord.control_direction, 0, 0, 1, false),
    Field(kSettingControlFire, "/Control/Fire", kRecord.control_fire, WXK_SPACE),
    Field(kSettingControlLeft, "/Control/Left", kRecord.control_left, WXK_LEFT),
    Field(kSettingControlRight, "/Control/Right", kRecord.control_right, WXK_RIGHT),
    // The session clamps a stage above 3 and a level above 9 itself.
    InRange(kSettingCurrentStageEasy, "/Game/Easy/SelectedStage", kRecord.current_stage_easy, 0, 0, INT32_MAX,
        false),
    InRange(kSettingCurrentStageMedium, "/Game/Medium/SelectedStage", kRecord.current_stage_medium, 0, 0,
        INT32_MAX, false),
    InRange(kSettingCurrentStageHard, "/Game/Hard/SelectedStage", kRecord.current_stage_hard, 0, 0, INT32_MAX,
        false),
    ArrayInRange(
        kSettingCurrentLevelEasy, "/Game/Easy/SelectedLevel%1", kRecord.current_level_easy, 0, 0, INT32_MAX),
    ArrayInRange(kSettingCurrentLevelMedium, "/Game/Medium/SelectedLevel%1", kRecord.current_level_medium, 0,
        0, INT32_MAX),
    ArrayInRange(
        kSettingCurrentLevelHard, "/Game/Hard/SelectedLevel%1", kRecord.current_level_hard, 0, 0, INT32_MAX),
    InRange(kSettingMaxLevelEasy, "/Game/Easy/MaximumLevel", kRecord.max_level_easy, 0, 0, 40, false),
    InRange(kSettingMaxLevelMedium, "/Game/Medium/MaximumLevel", kRecord.max_level_medium, 0, 0, 40, false),
    InRange(kSettingMaxLevelHard, "/Game/Hard/MaximumLevel", kRecord.max_level_hard, 0, 0, 40, false),
    ArrayInRange(kSettingHighScoresEasy, "/Game/Easy/HighScore%1", kRecord.high_scores_easy, 0, 0, INT32_MAX),
    ArrayInRange(
        kSettingHighScoresMedium, "/Game/Medium/HighScore%1", kRecord.high_scores_medium, 0, 0, INT32_MAX),
    ArrayInRange(kSettingHighScoresHard, "/Game/Hard/HighScore%1", kRecord.high_scores_hard, 0, 0, INT32_MAX),
    Field(kSettingEulaVersion, "/Registration/EulaVersion", kRecord.eula_version, 0),
    // The display configuration checks the display and mode against those the desktop has.
    InRange(kSettingDisplayIndex, "/Display/Index", kRecord.display_index, -1, -1, 255, false),
    Field(kSettingDisplayClientTop, "/Display/Top", kRecord.display_client_top, 0),
    Field(kSettingDisplayClientLeft, "/Display/Left", kRecord.display_client_left, 0),
    Field(kSettingDisplayClientWidth, "/Display/Width", kRecord.display_client_width, 0),
    Field(kSettingDisplayClientHeight, "/Display/Height", kRecord.display_client_height, 0),
    Field(kSettingDisplayGameWidth, "/Display/GameWidth", kRecord.display_game_width, 0),
    Field(kSettingDisplayGameHeight, "/Display/GameHeight", kRecord.display_game_height, 0),
    Field(kSettingDisplayGameDepth, "/Display/Depth", kRecord.display_game_depth, 0),
    // The options are checked only when read: the settings menu sets nothing outside their ranges.
    InRange(kSettingMusicVolume, "/Options/MusicVolume", kRecord.music_volume, kDefaultMusicVolume, 0, 100,
        false),
    InRange(kSettingEffectsVolume, "/Options/EffectsVolume", kRecord.effects_volume, kDefaultEffectsVolume, 0,
        100, false),
    InRange(kSettingBubbleSymbols, "/Options/BubbleSymbols", kRecord.bubble_symbols, kDefaultBubbleSymbols, 0,
        1, false),
    Counts(kSettingDailyDayEasy, "/Daily/Easy/Day%1", kRecords[0].daily_day),
    Counts(kSettingDailyTimeEasy, "/Daily/Easy/Time%1", kRecords[0].daily_time),
    Count(kSettingDailyLastWonEasy, "/Daily/Easy/LastWon", kRecords[0].daily_last_won),
    Count(kSettingDailyStreakEasy, "/Daily/Easy/Streak", kRecords[0].daily_streak),
    Count(kSettingDailyLongestEasy, "/Daily/Easy/LongestStreak", kRecords[0].daily_longest),
    Count(kSettingStatsWonEasy, "/Stats/Easy/LevelsWon", kRecords[0].levels_won),
    Count(kSettingStatsLostEasy, "/Stats/Easy/LevelsLost", kRecords[0].levels_lost),
    Count(kSettingStatsAbandonedEasy, "/Stats/Easy/LevelsAbandoned", kRecords[0].levels_abandoned),
    Count(kSettingStatsDroppedEasy, "/Stats/Easy/BubblesDropped", kRecords[0].bubbles_dropped),
    Count(kSettingStatsBurstEasy, "/Stats/Easy/GroupsBurst", kRecords[0].groups_burst),
    Count(kSettingStatsStarsEasy, "/Stats/Easy/StarsFreed", kRecords[0].stars_freed),
    Count(kSettingStatsSecondsEasy, "/Stats/Easy/SecondsPlayed", kRecords[0].seconds_played),
    Count(kSettingStatsFastestEasy, "/Stats/Easy/FastestLevel", kRecords[0].fastest_level),
    Count(kSettingStatsWinRunEasy, "/Stats/Easy/WinRun", kRecords[0].win_run),
    Count(kSettingStatsLongestWinRunEasy, "/Stats/Easy/LongestWinRun", kRecords[0].longest_win_run),
    Counts(kSettingDailyDayMedium, "/Daily/Medium/Day%1", kRecords[1].daily_day),
    Counts(kSettingDailyTimeMedium, "/Daily/Medium/Time%1", kRecords[1].daily_time),
    Count(kSettingDailyLastWonMedium, "/Daily/Medium/LastWon", kRecords[1].daily_last_won),
    Count(kSettingDailyStreakMedium, "/Daily/Medium/Streak", kRecords[1].daily_streak),
    Count(kSettingDailyLongestMedium, "/Daily/Medium/LongestStreak", kRecords[1].daily_longest),
    Count(kSettingStatsWonMedium, "/Stats/Medium/LevelsWon", kRecords[1].levels_won),
    Count(kSettingStatsLostMedium, "/Stats/Medium/LevelsLost", kRecords[1].levels_lost),
    Count(kSettingStatsAbandonedMedium, "/Stats/Medium/LevelsAbandoned", kRecords[1].levels_abandoned),
    Count(kSettingStatsDroppedMedium, "/Stats/Medium/BubblesDropped", kRecords[1].bubbles_dropped),
    Count(kSettingStatsBurstMedium, "/Stats/Medium/GroupsBurst", kRecords[1].groups_burst),
    Count(kSettingStatsStarsMedium, "/Stats/Medium/StarsFreed", kRecords[1].stars_freed),
    Count(kSettingStatsSecondsMedium, "/Stats/Medium/SecondsPlayed", kRecords[1].seconds_played),
    Count(kSettingStatsFastestMedium, "/Stats/Medium/FastestLevel", kRecords[1].fastest_level),
    Count(kSettingStatsWinRunMedium, "/Stats/Medium/WinRun", kRecords[1].win_run),
    Count(kSettingStatsLongestWinRunMedium, "/Stats/Medium/LongestWinRun", kRecords[1].longest_win_run),
    Counts(kSettingDailyDayHard, "/Daily/Hard/Day%1", kRecords[2].daily_day),
    Counts(kSettingDailyTimeHard, "/Daily/Hard/Time%1", kRecords[2].daily_time),
    Count(kSettingDailyLastWonHard, "/Daily/Hard/LastWon", kRecords[2].daily_last_won),
    Count(kSettingDailyStreakHard, "/Daily/Hard/Streak", kRecords[2].daily_streak),
    Count(kSettingDailyLongestHard, "/Daily/Hard/LongestStreak", kRecords[2].daily_longest),
    Count(kSettingStatsWonHard, "/Stats/Hard/LevelsWon", kRecords[2].levels_won),
    Count(kSettingStatsLostHard, "/Stats/Hard/LevelsLost", kRecords[2].levels_lost),
    Count(kSettingStatsAbandonedHard, "/Stats/Hard/LevelsAbandoned", kRecords[2].levels_abandoned),
    Count(kSettingStatsDroppedHard, "/Stats/Hard/BubblesDropped", kRecords[2].bubbles_dropped),
    Count(kSettingStatsBurstHard, "/Stats/Hard/GroupsBurst", kRecords[2].groups_burst),
    Count(kSettingStatsStarsHard, "/Stats/Hard/StarsFreed", kRecords[2].stars_freed),
    Count(kSettingStatsSecondsHard, "/Stats/Hard/SecondsPlayed", kRecords[2].seconds_played),
    Count(kSettingStatsFastestHard, "/Stats/Hard/FastestLevel", kRecords[2].fastest_level),
    Count(kSettingStatsWinRunHard, "/Stats/Hard/WinRun", kRecords[2].win_run),
    Count(kSettingStatsLongestWinRunHard, "/Stats/Hard/LongestWinRun", kRecords[2].longest_win_run),
    InRange(kSettingWindowed, "/Options/Windowed", kWindow.windowed, 0, 0, 1, true),
    // The window's place and size are checked together, after all four are read.
    Field(kSettingWindowX, "/Options/WindowX", kWindow.window_x, 0),
    Field(kSettingWindowY, "/Options/WindowY", kWindow.window_y, 0),
    Field(kSettingWindowWidth, "/Options/WindowWidth", kWindow.window_width, 0),
    Field(kSettingWindowHeight, "/Options/WindowHeight", kWindow.window_height, 0),
    InRange(kSettingDisplayRefresh, "/Options/DisplayRefresh", kWindow.display_refresh, 0, 0, 1000, true),
    InRange(kSettingLanguage, "/Options/Language", kRecord.language, 0, 0, kLanguageChoiceMax, false),
    InRange(kSettingLandingPreview, "/Options/LandingPreview", kRecord.landing_preview,
        kDefaultLandingPreview, 0, 1, false),
};

namespace
{
constexpr bool HasEntryMarker(const char* key)
{
    for (; key[0] != '\0'; ++key)
        if (key[0] == '%' && key[1] == '1')
            return true;
    return false;
}

constexpr bool SameKey(const char* a, const char* b)
{
    for (; *a == *b; ++a, ++b)
        if (*a == '\0')
            return true;
    return false;
}

// Every row sits at its id, has a key and a field of its own, numbers its entries only if it is an
// array, and has a default that the setting may hold.
constexpr bool SettingTableIsSound()
{
    for (unsigned i = 0; i < kSettingCount; ++i)
    {
        const SettingKey& k = kSettingKeys[i];
        if (k.id != SettingId(i) || HasEntryMarker(k.key) != (k.count > 1) || k.def < k.min || k.def > k.max)
            return false;
        for (unsigned j = 0; j < i; ++j)
            if (SameKey(k.key, kSettingKeys[j].key) || k.field == kSettingKeys[j].field)
                return false;
    }
    return true;
}
static_assert(SettingTableIsSound(), "the settings table is out of order or inconsistent");

// The rows of the play records: one run of rows per difficulty, from the first daily row.
constexpr unsigned kPlayRecordRows = (kSettingWindowed - kSettingDailyDayEasy) / 3;

// Every value of a play record has its row: each difficulty's rows (whose fields are distinct, as the
// table's check makes sure) add up to the whole record.
constexpr bool PlayRecordIsCovered()
{
    if (kPlayRecordRows * 3 != unsigned(kSettingWindowed - kSettingDailyDayEasy))
        return false;
    for (unsigned d = 0; d < 3; ++d)
    {
        unsigned covered = 0;
        for (unsigned j = 0; j < kPlayRecordRows; ++j)
            covered += kSettingKeys[kSettingDailyDayEasy + d * kPlayRecordRows + j].count;
        if (covered * sizeof(int32_t) != sizeof(PlayRecord))
            return false;
    }
    return true;
}
static_assert(PlayRecordIsCovered(), "the play record's rows are out of order or leave a value out");
} // namespace

void SettingLoad(SettingId id)
{
    const SettingKey& k = kSettingKeys[id];
    if (k.count == 1)
        SettingInit(*k.field, k.key, k.def);
    else
        SettingInit(k.field, k.count, k.key, k.def);
    for (unsigned i = 0; i < k.count; ++i)
        if (k.field[i] < k.min || k.field[i] > k.max)
            k.field[i] = k.def;
}

void SettingWrite(SettingId id, unsigned index, int value)
{
    const SettingKey& k = kSettingKeys[id];
    if (k.checked_on_write && (value < k.min || value > k.max))
        value = k.def;
    // A single field has entry 0 only; any other index fails as it does for an array.
    if (k.count == 1 && index == 0)
        SettingSet(*k.field, k.key, value);
    else
        SettingSet(k.field, k.count, index, k.key, value);
}

namespace
{
bool KeyCodeSent(int code)
{
    // Below the space bar only Back, Tab and Return are keys; Escape leaves a level and a menu, so it
    // can be no key of play.
    return code == WXK_BACK || code == WXK_TAB || code == WXK_RETURN || (code >= WXK_SPACE && code <= 255)
        || (code >= WXK_START && code <= WXK_LAUNCH_APP2);
}

// The toolkit takes a key written with a leading '!' for one the player may not change, and then drops
// every later write of it without a word, so that setting would never be saved again. The marks are
// taken off before the store reads the file; true when there were any.
bool RemoveMarks(std::string& bytes)
{
    bool marked = false;
    std::string out;
    out.reserve(bytes.size());
    for (size_t start = 0; start < bytes.size();)
    {
        // The toolkit ends a line at a carriage return as well.
        size_t end = bytes.find_first_of("\r\n", start);
        end = end == std::string::npos ? bytes.size() : end + 1;
        size_t i = start;
        while (i < end && (bytes[i] == ' ' || bytes[i] == '\t'))
            ++i;
        // The toolkit takes "\!" for "!" too.
        size_t key = i;
        while (key < end
            && (bytes[key] == '!' || (bytes[key] == '\\' && key + 1 < end && bytes[key + 1] == '!')))
            key += bytes[key] == '!' ? 1 : 2;
        // Only a key's marks: without them the line must still read as a key, not as a group, a
        // comment or an empty name.
        const bool name = key < end && std::strchr("[#;= \t\r\n", bytes[key]) == nullptr;
        if (key > i && name)
        {
            marked = true;
            out.append(bytes, start, i - start);
            out.append(bytes, key, end - key);
        }
        else
            out.append(bytes, start, end - start);
        start = end;
    }
    if (marked)
        bytes.swap(out);
    return marked;
}

// Every field read from the store, and the checks that need more than one field: a key that no
// keyboard sends is its default, and keys that share a code all go back to the default keys, so that
// the keyboard can always turn and drop.
void LoadAllSettings()
{
    for (unsigned id = 0; id < kSettingFirstWindowOption; ++id)
        SettingLoad(SettingId(id));
    const SettingId keys[] = { kSettingControlFire, kSettingControlLeft, kSettingControlRight };
    for (SettingId id : keys)
        if (!KeyCodeSent(*kSettingKeys[id].field))
            *kSettingKeys[id].field = kSettingKeys[id].def;
    ConfigurationSettings& c = gConfigurationSettings;
    if (c.control_fire == c.control_left || c.control_fire == c.control_right
        || c.control_left == c.control_right)
        for (SettingId id : keys)
            *kSettingKeys[id].field = kSettingKeys[id].def;
    config_init_window_options();
}
} // namespace

void config_init()
{
    CQuietToolkit quiet;
    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
    // Opening again replaces the store; the old one writes its changes first.
    delete wxConfigBase::Set(nullptr);
    const std::string path = CSettingsStore::Path();
    std::string target;
    SettingsTrouble problem;
    std::string bytes;
    struct stat st;
    if (!FollowLinks(path, target))
    {
        problem.error = errno;
        problem.kind = SettingsTroubleKind::kCannotFollowLink;
        problem.path = path;
    }
    else
    {
        RecoverInterruptedSave(target, target == path);
        // Only a missing file or one read whole may be replaced by our saves. (The toolkit would read a
        // huge file slowly into memory, would block for good on a FIFO, and would write a fresh file over
        // an unreadable one.)
        const bool missing = lstat(target.c_str(), &st) != 0 && errno == ENOENT;
        // A link into a folder that is gone is left alone: the folder is the player's to make.
        if (missing && target != path && !(stat(FolderOf(target).c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
        {
            problem.kind = SettingsTroubleKind::kCannotFollowLink;
            problem.path = path;
            problem.error = ENOENT;
        }
        else if (missing && target != path)
        {
            SettingsTrouble trouble;
            trouble.kind = SettingsTroubleKind::kLinkTargetMissing;
            trouble.path = path;
            trouble.target = target;
            ReportTrouble(trouble);
        }
        else if (!missing && !ReadSmallFile(target, bytes, &problem))
        {
            problem.kind = SettingsTroubleKind::kCannotRead;
            problem.path = target;
        }
    }
    const bool fine = problem.kind == SettingsTroubleKind::kNone;
    if (fine && RemoveMarks(bytes))
    {
        wxMemoryInputStream in(bytes.data(), bytes.size());
        wxConfigBase::Set(new CSettingsStore(in, target));
    }
    else if (fine)
        wxConfigBase::Set(new CSettingsStore(target));
    else
    {
        ReportTrouble(problem);
        wxMemoryInputStream empty("", 0);
        wxConfigBase::Set(new CSettingsStore(empty));
    }
    LoadAllSettings();
}

void config_init_from_bytes(const std::string& bytes)
{
    CQuietToolkit quiet;
    delete wxConfigBase::Set(nullptr);
    std::string unmarked = bytes;
    RemoveMarks(unmarked);
    wxMemoryInputStream in(unmarked.data(), unmarked.size());
    wxConfigBase::Set(new CSettingsStore(in));
    LoadAllSettings();
}

std::string config_serialise()
{
    CQuietToolkit quiet;
    if (CSettingsStore* store = dynamic_cast<CSettingsStore*>(wxConfigBase::Get(false)))
        return store->Serialise();
    return std::string();
}

std::string config_trouble_sentence(const SettingsTrouble& trouble, const char* (*translate)(const char*))
{
    const char* reason = nullptr;
    switch (trouble.cause)
    {
    case SettingsTroubleCause::kError:
        reason = std::strerror(trouble.error);
        break;
    case SettingsTroubleCause::kNotRegularFile:
        reason = translate(TranslateNoop("it is not a regular file"));
        break;
    case SettingsTroubleCause::kTooLarge:
        reason = translate(TranslateNoop("it is larger than 1 MB"));
        break;
    case SettingsTroubleCause::kChangedWhileRead:
        reason = translate(TranslateNoop("it changed while it was read"));
        break;
    }
    switch (trouble.kind)
    {
    case SettingsTroubleKind::kNone:
        break;
    case SettingsTroubleKind::kCannotFollowLink:
        return Format(
            translate(TranslateNoop("Orb Vault cannot follow the link %1 to its settings (%2). It "
                                    "plays with the default settings and leaves the link as it is.")),
            trouble.path, reason);
    case SettingsTroubleKind::kLinkTargetMissing:
        return Format(
            translate(TranslateNoop("The settings file %1 is a link to %2, which is missing. Orb "
                                    "Vault starts with the default settings and saves them there.")),
            trouble.path, trouble.target);
    case SettingsTroubleKind::kCannotRead:
        return Format(
            translate(TranslateNoop("Orb Vault cannot read its settings file %1 (%2). It plays with "
                                    "the default settings and leaves the file as it is.")),
            trouble.path, reason);
    case SettingsTroubleKind::kCannotSave:
        return Format(
            translate(TranslateNoop("Orb Vault cannot save its settings to %1 (%2). The progress of "
                                    "this session is not kept; the file keeps what it held before.")),
            trouble.path, reason);
    }
    return std::string();
}

SettingsTrouble config_trouble_found()
{
    return sTrouble;
}

std::string config_trouble()
{
    return config_trouble_sentence(sTrouble, Untranslated);
}

void config_set_trouble_handler(SettingsTroubleHandler handler)
{
    sTroubleHandler = handler;
}

void config_forget_trouble()
{
    sTrouble = SettingsTrouble();
}

void config_set_save_hook(SettingsSaveHook hook)
{
    sSaveHook = hook;
}

std::string config_temporary_path(const std::string& path)
{
    return path + ".tmp";
}

bool config_save_file(const std::string& path, const std::string& bytes)
{
    const std::string temporary = config_temporary_path(path);
    if (!StepAllowed(kSaveCreateTemporary))
        return false;
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return false;
    // The new file keeps the old one's permissions.
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        fchmod(fd, st.st_mode & 07777);

    bool ok = StepAllowed(kSaveWrite);
    for (size_t done = 0; ok && done < bytes.size();)
    {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    ok = ok && StepAllowed(kSaveSyncFile) && fsync(fd) == 0;
    const bool may_close = StepAllowed(kSaveCloseFile);
    const bool closed = close(fd) == 0;
    ok = ok && may_close && closed;
    ok = ok && StepAllowed(kSaveRename) && rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
    {
        // The caller tells the player why the step failed.
        const int error = errno;
        unlink(temporary.c_str());
        errno = error;
        return false;
    }
    return SyncFolder(FolderOf(path));
}

void config_flush()
{
    CQuietToolkit quiet;
    wxConfigBase* config = wxConfigBase::Get();
    if (CSettingsStore* store = dynamic_cast<CSettingsStore*>(config))
        store->SaveChanges();
    else if (config != nullptr)
        config->Flush();
}

// The getter and setter of each single-field setting, over its row of the settings table.
#define SETTING_ACCESSORS(name, id)                                                                          \
    int config_get_##name()                                                                                  \
    {                                                                                                        \
        return *kSettingKeys[id].field;                                                                      \
    }                                                                                                        \
    void config_set_##name(int value)                                                                        \
    {                                                                                                        \
        SettingWrite(id, 0, value);                                                                          \
    }
SETTING_ACCESSORS(player_difficulty, kSettingPlayerDifficulty)
SETTING_ACCESSORS(music_control, kSettingMusicControl)
SETTING_ACCESSORS(has_run_tutorial, kSettingHasRunTutorial)
SETTING_ACCESSORS(control_speed, kSettingControlSpeed)
SETTING_ACCESSORS(control_direction, kSettingControlDirection)
SETTING_ACCESSORS(control_fire, kSettingControlFire)
SETTING_ACCESSORS(control_left, kSettingControlLeft)
SETTING_ACCESSORS(control_right, kSettingControlRight)
SETTING_ACCESSORS(eula_version, kSettingEulaVersion)
SETTING_ACCESSORS(display_index, kSettingDisplayIndex)
SETTING_ACCESSORS(display_client_top, kSettingDisplayClientTop)
SETTING_ACCESSORS(display_client_left, kSettingDisplayClientLeft)
SETTING_ACCESSORS(display_client_width, kSettingDisplayClientWidth)
SETTING_ACCESSORS(display_client_height, kSettingDisplayClientHeight)
SETTING_ACCESSORS(display_game_width, kSettingDisplayGameWidth)
SETTING_ACCESSORS(display_game_height, kSettingDisplayGameHeight)
SETTING_ACCESSORS(display_game_depth, kSettingDisplayGameDepth)
SETTING_ACCESSORS(music_volume, kSettingMusicVolume)
SETTING_ACCESSORS(effects_volume, kSettingEffectsVolume)
SETTING_ACCESSORS(bubble_symbols, kSettingBubbleSymbols)
SETTING_ACCESSORS(language, kSettingLanguage)
SETTING_ACCESSORS(landing_preview, kSettingLandingPreview)
SETTING_ACCESSORS(windowed, kSettingWindowed)
SETTING_ACCESSORS(display_refresh, kSettingDisplayRefresh)
#undef SETTING_ACCESSORS

// The campaign accessors of each difficulty by name, over its row of the difficulty table.
#define DIFFICULTY_ACCESSORS(name, difficulty)                                                               \
    int config_get_current_stage_##name()                                                                    \
    {                                                                                                        \
        return config_difficulty_settings(difficulty)->get_current_stage();                                  \
    }                                                                                                        \
    void config_set_current_stage_##name(int value)                                                          \
    {                                                                                                        \
        config_difficulty_settings(difficulty)->set_current_stage(value);                                    \
    }                                                                                                        \
    int config_get_current_level_##name(unsigned stage)                                                      \
    {                                                                                                        \
        return config_difficulty_settings(difficulty)->get_current_level(stage);                             \
    }                                                                                                        \
    void config_set_current_level_##name(unsigned stage, int level)                                          \
    {                                                                                                        \
        config_difficulty_settings(difficulty)->set_current_level(stage, level);                             \
    }                                                                                                        \
    int config_get_max_level_##name()                                                                        \
    {                                                                                                        \
        return config_difficulty_settings(difficulty)->get_max_level();                                      \
    }                                                                                                        \
    void config_set_max_level_##name(int value)                                                              \
    {                                                                                                        \
        config_difficulty_settings(difficulty)->set_max_level(value);                                        \
    }                                                                                                        \
    int* config_array_get_high_scores_##name()                                                               \
    {                                                                                                        \
        return config_difficulty_settings(difficulty)->get_high_scores();                                    \
    }                                                                                                        \
    void config_set_high_scores_##name(unsigned index, int seconds)                                          \
    {                                                                                                        \
        config_difficulty_settings(difficulty)->set_high_score(index, seconds);                              \
    }
DIFFICULTY_ACCESSORS(easy, 0)
DIFFICULTY_ACCESSORS(medium, 1)
DIFFICULTY_ACCESSORS(hard, 2)
#undef DIFFICULTY_ACCESSORS

// Window options.

namespace
{
bool WindowSizeKept(int width, int height)
{
    return width >= kWindowMinWidth && height >= kWindowMinHeight && width <= kWindowMaxSide
        && height <= kWindowMaxSide;
}

// A place far off every desktop is as odd as a size out of range.
bool WindowPlaceKept(int x, int y)
{
    return x > -kWindowMaxSide && x < kWindowMaxSide && y > -kWindowMaxSide && y < kWindowMaxSide;
}
} // namespace

void config_init_window_options()
{
    for (unsigned id = kSettingFirstWindowOption; id < kSettingCount; ++id)
        SettingLoad(SettingId(id));
    WindowOptions& o = gWindowOptions;
    if (!WindowSizeKept(o.window_width, o.window_height) || !WindowPlaceKept(o.window_x, o.window_y))
        o.window_x = o.window_y = o.window_width = o.window_height = 0;
}

void config_get_window_rect(int* x, int* y, int* width, int* height)
{
    *x = gWindowOptions.window_x;
    *y = gWindowOptions.window_y;
    *width = gWindowOptions.window_width;
    *height = gWindowOptions.window_height;
}
void config_set_window_rect(int x, int y, int width, int height)
{
    if (!WindowSizeKept(width, height) || !WindowPlaceKept(x, y))
        x = y = width = height = 0;
    SettingWrite(kSettingWindowX, 0, x);
    SettingWrite(kSettingWindowY, 0, y);
    SettingWrite(kSettingWindowWidth, 0, width);
    SettingWrite(kSettingWindowHeight, 0, height);
}

// Play records.

const PlayRecord* config_get_play_record(int difficulty)
{
    return difficulty >= 0 && difficulty < 3 ? &gPlayRecords[difficulty] : nullptr;
}

void config_set_play_record(int difficulty, const PlayRecord& record)
{
    if (difficulty < 0 || difficulty >= 3)
        return;
    const int32_t* stored = reinterpret_cast<const int32_t*>(&gPlayRecords[difficulty]);
    const int32_t* given = reinterpret_cast<const int32_t*>(&record);
    // Each row of the difficulty's record is written where its entries differ; the rest stay as stored,
    // so a save touches only what changed.
    const unsigned first = kSettingDailyDayEasy + unsigned(difficulty) * kPlayRecordRows;
    for (unsigned id = first; id < first + kPlayRecordRows; ++id)
    {
        const SettingKey& k = kSettingKeys[id];
        const size_t offset = static_cast<size_t>(k.field - stored);
        for (unsigned i = 0; i < k.count; ++i)
            if (given[offset + i] != stored[offset + i])
                SettingWrite(SettingId(id), i, given[offset + i]);
    }
}
