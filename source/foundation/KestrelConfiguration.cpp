#include "KestrelConfiguration.h"

#include <cctype>
#include <cerrno>
#include <climits>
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
#include "string/format.h"

ConfigurationSettings gConfigurationSettings;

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

// Reads a whole regular file of at most kSettingsFileSizeLimit bytes.
bool ReadSmallFile(const std::string& path, std::string& bytes)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kSettingsFileSizeLimit;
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
            break;
        }
        bytes.append(buf, static_cast<size_t>(n));
        ok = bytes.size() <= static_cast<size_t>(kSettingsFileSizeLimit);
    }
    close(fd);
    return ok;
}

// What an interrupted save may have left beside the settings file: our own temporary is adopted
// when the settings file is gone and the temporary was written to its end (every line of the
// store ends in a newline), otherwise removed; the toolkit's temporaries (the file's name without
// ".conf" and six random characters), which older builds left behind, are removed.
void RecoverInterruptedSave(const std::string& path)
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
    CSettingsStore()
        : wxFileConfig(kPrefAppName, kVendorName, FileName(), FileName(),
            wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE, CSettingsEncoding())
        , mPath(Path())
        , mWritable(true)
    {
        mSaved = Serialise();
    }

    // A store that starts empty and never writes: the settings file is there but unreadable.
    explicit CSettingsStore(wxInputStream& empty)
        : wxFileConfig(empty, CSettingsEncoding())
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
            return false;
        mSaved = bytes;
        return true;
    }

    // The settings file's full path.
    static std::string Path()
    {
        return std::string(GetLocalFile(FileName(), wxCONFIG_USE_LOCAL_FILE).GetFullPath().utf8_str());
    }

private:
    static wxString FileName() { return wxString::FromUTF8(kPrefAppName) + ".conf"; }

    std::string Serialise()
    {
        wxMemoryOutputStream out;
        Save(out, CSettingsEncoding());
        std::string bytes(out.GetLength(), '\0');
        if (!bytes.empty())
            out.CopyTo(&bytes[0], bytes.size());
        return bytes;
    }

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
// Loads a field that must lie in min..max; anything else stored under the key reads as def.
void SettingInitInRange(int32_t& field, const char* key, int def, int min, int max)
{
    SettingInit(field, key, def);
    if (field < min || field > max)
        field = def;
}
} // namespace

void config_init()
{
    CQuietToolkit quiet;
    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
    // Opening again replaces the store; the old one writes its changes first.
    delete wxConfigBase::Set(nullptr);
    const std::string path = CSettingsStore::Path();
    RecoverInterruptedSave(path);
    // Only a missing file or one read whole may be replaced by our saves. (The toolkit would read a
    // huge file slowly into memory, and would write a fresh file over an unreadable one.)
    std::string bytes;
    struct stat st;
    const bool missing = stat(path.c_str(), &st) != 0 && errno == ENOENT;
    if (missing || ReadSmallFile(path, bytes))
        wxConfigBase::Set(new CSettingsStore());
    else
    {
        wxMemoryInputStream empty("", 0);
        wxConfigBase::Set(new CSettingsStore(empty));
    }

    ConfigurationSettings& s = gConfigurationSettings;
    SettingInit(s.player_difficulty, "/Player/Difficulty", 1);
    SettingInit(s.music_control, "/Player/Music", 2);
    SettingInit(s.has_run_tutorial, "/Player/TutorialRun", 0);
    SettingInit(s.control_speed, "/Control/Speed", 1);
    SettingInit(s.control_direction, "/Control/Direction", 0);
    SettingInit(s.control_fire, "/Control/Fire", WXK_SPACE);
    SettingInit(s.control_left, "/Control/Left", WXK_LEFT);
    SettingInit(s.control_right, "/Control/Right", WXK_RIGHT);
    SettingInit(s.current_stage_easy, "/Game/Easy/SelectedStage", 0);
    SettingInit(s.current_stage_medium, "/Game/Medium/SelectedStage", 0);
    SettingInit(s.current_stage_hard, "/Game/Hard/SelectedStage", 0);
    SettingInit(s.current_level_easy, 4, "/Game/Easy/SelectedLevel%1", 0);
    SettingInit(s.current_level_medium, 4, "/Game/Medium/SelectedLevel%1", 0);
    SettingInit(s.current_level_hard, 4, "/Game/Hard/SelectedLevel%1", 0);
    SettingInit(s.max_level_easy, "/Game/Easy/MaximumLevel", 0);
    SettingInit(s.max_level_medium, "/Game/Medium/MaximumLevel", 0);
    SettingInit(s.max_level_hard, "/Game/Hard/MaximumLevel", 0);
    SettingInit(s.high_scores_easy, 40, "/Game/Easy/HighScore%1", 0);
    SettingInit(s.high_scores_medium, 40, "/Game/Medium/HighScore%1", 0);
    SettingInit(s.high_scores_hard, 40, "/Game/Hard/HighScore%1", 0);
    SettingInit(s.eula_version, "/Registration/EulaVersion", 0);
    SettingInit(s.display_index, "/Display/Index", -1);
    SettingInit(s.display_client_top, "/Display/Top", 0);
    SettingInit(s.display_client_left, "/Display/Left", 0);
    SettingInit(s.display_client_width, "/Display/Width", 0);
    SettingInit(s.display_client_height, "/Display/Height", 0);
    SettingInit(s.display_game_width, "/Display/GameWidth", 0);
    SettingInit(s.display_game_height, "/Display/GameHeight", 0);
    SettingInit(s.display_game_depth, "/Display/Depth", 0);

    SettingInitInRange(s.music_volume, "/Options/MusicVolume", kDefaultMusicVolume, 0, 100);
    SettingInitInRange(s.effects_volume, "/Options/EffectsVolume", kDefaultEffectsVolume, 0, 100);
    SettingInitInRange(s.bubble_symbols, "/Options/BubbleSymbols", kDefaultBubbleSymbols, 0, 1);
    config_init_window_options();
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
        unlink(temporary.c_str());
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

int config_get_player_difficulty()
{
    return gConfigurationSettings.player_difficulty;
}
void config_set_player_difficulty(int value)
{
    SettingSet(gConfigurationSettings.player_difficulty, "/Player/Difficulty", value);
}

int config_get_music_control()
{
    return gConfigurationSettings.music_control;
}
void config_set_music_control(int value)
{
    SettingSet(gConfigurationSettings.music_control, "/Player/Music", value);
}

int config_get_has_run_tutorial()
{
    return gConfigurationSettings.has_run_tutorial;
}
void config_set_has_run_tutorial(int value)
{
    SettingSet(gConfigurationSettings.has_run_tutorial, "/Player/TutorialRun", value);
}

int config_get_control_speed()
{
    return gConfigurationSettings.control_speed;
}
void config_set_control_speed(int value)
{
    SettingSet(gConfigurationSettings.control_speed, "/Control/Speed", value);
}

int config_get_control_direction()
{
    return gConfigurationSettings.control_direction;
}
void config_set_control_direction(int value)
{
    SettingSet(gConfigurationSettings.control_direction, "/Control/Direction", value);
}

int config_get_control_fire()
{
    return gConfigurationSettings.control_fire;
}
void config_set_control_fire(int value)
{
    SettingSet(gConfigurationSettings.control_fire, "/Control/Fire", value);
}

int config_get_control_left()
{
    return gConfigurationSettings.control_left;
}
void config_set_control_left(int value)
{
    SettingSet(gConfigurationSettings.control_left, "/Control/Left", value);
}

int config_get_control_right()
{
    return gConfigurationSettings.control_right;
}
void config_set_control_right(int value)
{
    SettingSet(gConfigurationSettings.control_right, "/Control/Right", value);
}

int config_get_current_stage_easy()
{
    return gConfigurationSettings.current_stage_easy;
}
void config_set_current_stage_easy(int value)
{
    SettingSet(gConfigurationSettings.current_stage_easy, "/Game/Easy/SelectedStage", value);
}

int config_get_current_stage_medium()
{
    return gConfigurationSettings.current_stage_medium;
}
void config_set_current_stage_medium(int value)
{
    SettingSet(gConfigurationSettings.current_stage_medium, "/Game/Medium/SelectedStage", value);
}

int config_get_current_stage_hard()
{
    return gConfigurationSettings.current_stage_hard;
}
void config_set_current_stage_hard(int value)
{
    SettingSet(gConfigurationSettings.current_stage_hard, "/Game/Hard/SelectedStage", value);
}

int config_get_max_level_easy()
{
    return gConfigurationSettings.max_level_easy;
}
void config_set_max_level_easy(int value)
{
    SettingSet(gConfigurationSettings.max_level_easy, "/Game/Easy/MaximumLevel", value);
}

int config_get_max_level_medium()
{
    return gConfigurationSettings.max_level_medium;
}
void config_set_max_level_medium(int value)
{
    SettingSet(gConfigurationSettings.max_level_medium, "/Game/Medium/MaximumLevel", value);
}

int config_get_max_level_hard()
{
    return gConfigurationSettings.max_level_hard;
}
void config_set_max_level_hard(int value)
{
    SettingSet(gConfigurationSettings.max_level_hard, "/Game/Hard/MaximumLevel", value);
}

int config_get_eula_version()
{
    return gConfigurationSettings.eula_version;
}
void config_set_eula_version(int value)
{
    SettingSet(gConfigurationSettings.eula_version, "/Registration/EulaVersion", value);
}

int config_get_display_index()
{
    return gConfigurationSettings.display_index;
}
void config_set_display_index(int value)
{
    SettingSet(gConfigurationSettings.display_index, "/Display/Index", value);
}

int config_get_display_client_top()
{
    return gConfigurationSettings.display_client_top;
}
void config_set_display_client_top(int value)
{
    SettingSet(gConfigurationSettings.display_client_top, "/Display/Top", value);
}

int config_get_display_client_left()
{
    return gConfigurationSettings.display_client_left;
}
void config_set_display_client_left(int value)
{
    SettingSet(gConfigurationSettings.display_client_left, "/Display/Left", value);
}

int config_get_display_client_width()
{
    return gConfigurationSettings.display_client_width;
}
void config_set_display_client_width(int value)
{
    SettingSet(gConfigurationSettings.display_client_width, "/Display/Width", value);
}

int config_get_display_client_height()
{
    return gConfigurationSettings.display_client_height;
}
void config_set_display_client_height(int value)
{
    SettingSet(gConfigurationSettings.display_client_height, "/Display/Height", value);
}

int config_get_display_game_width()
{
    return gConfigurationSettings.display_game_width;
}
void config_set_display_game_width(int value)
{
    SettingSet(gConfigurationSettings.display_game_width, "/Display/GameWidth", value);
}

int config_get_display_game_height()
{
    return gConfigurationSettings.display_game_height;
}
void config_set_display_game_height(int value)
{
    SettingSet(gConfigurationSettings.display_game_height, "/Display/GameHeight", value);
}

int config_get_display_game_depth()
{
    return gConfigurationSettings.display_game_depth;
}
void config_set_display_game_depth(int value)
{
    SettingSet(gConfigurationSettings.display_game_depth, "/Display/Depth", value);
}

int config_get_music_volume()
{
    return gConfigurationSettings.music_volume;
}
void config_set_music_volume(int value)
{
    SettingSet(gConfigurationSettings.music_volume, "/Options/MusicVolume", value);
}

int config_get_effects_volume()
{
    return gConfigurationSettings.effects_volume;
}
void config_set_effects_volume(int value)
{
    SettingSet(gConfigurationSettings.effects_volume, "/Options/EffectsVolume", value);
}

int config_get_bubble_symbols()
{
    return gConfigurationSettings.bubble_symbols;
}
void config_set_bubble_symbols(int value)
{
    SettingSet(gConfigurationSettings.bubble_symbols, "/Options/BubbleSymbols", value);
}

int config_get_current_level_easy(unsigned stage)
{
    return gConfigurationSettings.current_level_easy[stage];
}
void config_set_current_level_easy(unsigned stage, int level)
{
    SettingSet(gConfigurationSettings.current_level_easy, 4, stage, "/Game/Easy/SelectedLevel%1", level);
}

int config_get_current_level_medium(unsigned stage)
{
    return gConfigurationSettings.current_level_medium[stage];
}
void config_set_current_level_medium(unsigned stage, int level)
{
    SettingSet(gConfigurationSettings.current_level_medium, 4, stage, "/Game/Medium/SelectedLevel%1", level);
}

int config_get_current_level_hard(unsigned stage)
{
    return gConfigurationSettings.current_level_hard[stage];
}
void config_set_current_level_hard(unsigned stage, int level)
{
    SettingSet(gConfigurationSettings.current_level_hard, 4, stage, "/Game/Hard/SelectedLevel%1", level);
}

int* config_array_get_high_scores_easy()
{
    return gConfigurationSettings.high_scores_easy;
}
void config_set_high_scores_easy(unsigned index, int seconds)
{
    SettingSet(gConfigurationSettings.high_scores_easy, 40, index, "/Game/Easy/HighScore%1", seconds);
}

int* config_array_get_high_scores_medium()
{
    return gConfigurationSettings.high_scores_medium;
}
void config_set_high_scores_medium(unsigned index, int seconds)
{
    SettingSet(gConfigurationSettings.high_scores_medium, 40, index, "/Game/Medium/HighScore%1", seconds);
}

int* config_array_get_high_scores_hard()
{
    return gConfigurationSettings.high_scores_hard;
}
void config_set_high_scores_hard(unsigned index, int seconds)
{
    SettingSet(gConfigurationSettings.high_scores_hard, 40, index, "/Game/Hard/HighScore%1", seconds);
}

// Window options.

WindowOptions gWindowOptions;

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
    WindowOptions& o = gWindowOptions;
    SettingInit(o.windowed, "/Options/Windowed", 0);
    if (o.windowed != 1)
        o.windowed = 0;
    SettingInit(o.window_x, "/Options/WindowX", 0);
    SettingInit(o.window_y, "/Options/WindowY", 0);
    SettingInit(o.window_width, "/Options/WindowWidth", 0);
    SettingInit(o.window_height, "/Options/WindowHeight", 0);
    if (!WindowSizeKept(o.window_width, o.window_height) || !WindowPlaceKept(o.window_x, o.window_y))
        o.window_x = o.window_y = o.window_width = o.window_height = 0;
    SettingInit(o.display_refresh, "/Options/DisplayRefresh", 0);
    if (o.display_refresh < 0 || o.display_refresh > 1000)
        o.display_refresh = 0;
}

int config_get_windowed()
{
    return gWindowOptions.windowed;
}
void config_set_windowed(int value)
{
    SettingSet(gWindowOptions.windowed, "/Options/Windowed", value == 1 ? 1 : 0);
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
    SettingSet(gWindowOptions.window_x, "/Options/WindowX", x);
    SettingSet(gWindowOptions.window_y, "/Options/WindowY", y);
    SettingSet(gWindowOptions.window_width, "/Options/WindowWidth", width);
    SettingSet(gWindowOptions.window_height, "/Options/WindowHeight", height);
}

int config_get_display_refresh()
{
    return gWindowOptions.display_refresh;
}
void config_set_display_refresh(int value)
{
    SettingSet(
        gWindowOptions.display_refresh, "/Options/DisplayRefresh", value >= 0 && value <= 1000 ? value : 0);
}
