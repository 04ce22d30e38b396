/*
 * Runs the settings store through simulated game runs: config_init starts one, setters change
 * memory, config_flush saves, and deleting the global wxConfigBase object stands for the exit.
 * Each test gets its own temporary home and configuration folder from the fixture, and results are
 * checked in the global structs, in the file's bytes and through a separate reader of the file.
 * Later tests break or kill saves, put links and special files in the file's place, and feed in
 * damaged or hostile values. The tests share process-wide state (environment variables, descriptor
 * 2, signal handling, the save hook and the config globals), so they cannot run side by side in
 * one process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <wx/confbase.h>
#include <wx/fileconf.h>
#include <wx/init.h>

#include "KestrelConfiguration.h"
#include "Settings.h"

namespace
{
// Brings the toolkit up once for the whole run: the test framework calls SetUp before the first
// test and TearDown after the last. The framework takes ownership of the object given to
// AddGlobalTestEnvironment, so nothing here deletes it.
class ToolkitEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(wxInitialize()); }
    void TearDown() override
    {
        // Set returns the object that was installed, or null if there was none, and deleting null
        // does nothing. This has to come before wxUninitialize, because the store is a toolkit
        // object and its destructor may still write.
        delete wxConfigBase::Set(nullptr);
        wxUninitialize();
    }
};
::testing::Environment* const gToolkit = ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

// A setting held in one int: its path in the file, its two accessors and the value expected when
// the key is missing. Tests loop over a table of these, so a new single-value setting needs only
// one more row to be covered by the default, flush and key-mapping tests.
struct Scalar
{
    const char* key;
    int (*get)();
    void (*set)(int);
    int def;
};

// Pastes the name into both accessor names, so the getter and setter in a row cannot belong to
// different settings. SCALAR(control_fire, "/Control/Fire", 32) becomes { "/Control/Fire",
// config_get_control_fire, config_set_control_fire, 32 }.
#define SCALAR(name, key, def)                                                                               \
    {                                                                                                        \
        key, config_get_##name, config_set_##name, def                                                       \
    }
// The order counts. Tests hand out 1000, 1001 and so on down the table, and one of them later
// expects 1001 for Music by number, so a row put in above Music would break it. The /Options
// settings are not listed; other tests set them to values within their ranges.
const Scalar kScalars[] = {
    SCALAR(player_difficulty, "/Player/Difficulty", 1),
    SCALAR(music_control, "/Player/Music", 2),
    SCALAR(has_run_tutorial, "/Player/TutorialRun", 0),
    SCALAR(control_speed, "/Control/Speed", 1),
    SCALAR(control_direction, "/Control/Direction", 0),
    SCALAR(control_fire, "/Control/Fire", 32),
    SCALAR(control_left, "/Control/Left", 314),
    SCALAR(control_right, "/Control/Right", 316),
    SCALAR(current_stage_easy, "/Game/Easy/SelectedStage", 0),
    SCALAR(current_stage_medium, "/Game/Medium/SelectedStage", 0),
    SCALAR(current_stage_hard, "/Game/Hard/SelectedStage", 0),
    SCALAR(max_level_easy, "/Game/Easy/MaximumLevel", 0),
    SCALAR(max_level_medium, "/Game/Medium/MaximumLevel", 0),
    SCALAR(max_level_hard, "/Game/Hard/MaximumLevel", 0),
    SCALAR(eula_version, "/Registration/EulaVersion", 0),
    SCALAR(display_index, "/Display/Index", -1),
    SCALAR(display_client_top, "/Display/Top", 0),
    SCALAR(display_client_left, "/Display/Left", 0),
    SCALAR(display_client_width, "/Display/Width", 0),
    SCALAR(display_client_height, "/Display/Height", 0),
    SCALAR(display_game_width, "/Display/GameWidth", 0),
    SCALAR(display_game_height, "/Display/GameHeight", 0),
    SCALAR(display_game_depth, "/Display/Depth", 0),
};
#undef SCALAR

// Spelled out here instead of being taken from the store, so a change of the file's name, which
// would leave players' old settings behind, fails the tests.
const char kFileName[] = "net.amberlantern.OrbVault.conf";

// Catches anything written to stderr (the toolkit's log and assert reports go there).
class StderrCapture
{
public:
    // Redirects descriptor 2 itself and not just the C stream, so text from any library is caught,
    // whichever way it writes. The flush first sends earlier buffered text to the real stderr.
    // mkstemp replaces the X's in place, which is why it gets a pointer into mPath.
    StderrCapture()
    {
        std::fflush(stderr);
        mPath = "/tmp/orbvault-stderr-XXXXXX";
        mFd = mkstemp(&mPath[0]);
        mSaved = dup(2);
        dup2(mFd, 2);
    }
    // Restores stderr even when a test leaves early through a failed assertion. After Text has
    // run, Release does nothing and only the temporary file is removed.
    ~StderrCapture()
    {
        Release();
        unlink(mPath.c_str());
    }
    // Ends the capture as well as reading it: whatever is written after the first call goes to the
    // real stderr, and later calls return the same text again. A test must therefore do everything
    // it wants to observe, the deletion of the store included, before calling this.
    std::string Text()
    {
        Release();
        std::string text;
        if (std::FILE* f = std::fopen(mPath.c_str(), "rb"))
        {
            char buf[512];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                text.append(buf, n);
            std::fclose(f);
        }
        return text;
    }

private:
    // Runs its body once; mSaved is set to -1 afterwards as the mark that stderr is already back.
    // The flush has to come before dup2, or text still in the buffer would go to the real stderr
    // and be missing from the capture.
    void Release()
    {
        if (mSaved < 0)
            return;
        std::fflush(stderr);
        dup2(mSaved, 2);
        close(mSaved);
        close(mFd);
        mSaved = -1;
    }
    std::string mPath;
    int mFd = -1;
    int mSaved = -1;
};

// Gives each test an empty world of its own. Since the store keeps its state in globals, the
// set-up clears these as well as making new folders. gWindowOptions and gPlayRecords are not
// cleared here, so a test must call config_init before it relies on them.
class Settings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orbvault-settings-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        mRoot = pattern;
        mHome = mRoot + "/home";
        mConfigDir = mRoot + "/xdg";
        mkdir(mHome.c_str(), 0755);
        mkdir(mConfigDir.c_str(), 0755);
        // HOME is redirected along with XDG_CONFIG_HOME, so a test that unsets the latter still
        // falls back to a folder under mRoot and not to the real home of whoever runs the tests.
        setenv("HOME", mHome.c_str(), 1);
        setenv("XDG_CONFIG_HOME", mConfigDir.c_str(), 1);
        delete wxConfigBase::Set(nullptr);
        // With the struct zeroed, a default other than 0 can only come from config_init.
        // Forgetting the trouble matters too: a message is given once a run, so without this a
        // later test in the same process would capture no message.
        std::memset(&gConfigurationSettings, 0, sizeof gConfigurationSettings);
        config_forget_trouble();
    }

    void TearDown() override
    {
        // The store goes first because its deletion may write the file once more, which must not
        // happen after the folder is removed. The chmod gives back write permission on folders a
        // test made read-only, which rm needs to empty them.
        delete wxConfigBase::Set(nullptr);
        std::system(("chmod -R u+rwx '" + mRoot + "' && rm -rf '" + mRoot + "'").c_str());
    }

    // Built from mConfigDir and not from the environment, so it keeps naming the same place when a
    // test points XDG_CONFIG_HOME elsewhere. Such tests put together their own paths.
    std::string FilePath() const { return mConfigDir + "/" + kFileName; }

    // Replaces the whole file, creating it if needed. A failed ASSERT in a helper returns only
    // from the helper, so the calling test is marked as failed but runs on.
    void WriteFile(const std::string& bytes) const
    {
        std::FILE* f = std::fopen(FilePath().c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    // Returns an empty string both for a missing file and for an empty one. The broken-save tests
    // use that: before a first save the old contents are "", and the same must come back if the
    // save fails.
    std::string ReadFile() const
    {
        std::string text;
        if (std::FILE* f = std::fopen(FilePath().c_str(), "rb"))
        {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                text.append(buf, n);
            std::fclose(f);
        }
        return text;
    }

    // Reads a key from the file on disk with a store of its own, as the next run would.
    long ReadFromDisk(const char* key, long missing = LONG_MIN) const
    {
        // The empty global name and the local-file flag keep system-wide configuration out of the
        // answer. Auto-save is turned off so that this reader cannot write to the file it inspects
        // when it is destroyed.
        wxFileConfig disk("", "", FilePath(), "", wxCONFIG_USE_LOCAL_FILE);
        disk.DisableAutoSave();
        long value = missing;
        // LONG_MIN as the answer for a missing key lets a test tell "not written" from a stored 0.
        // Stored values fit 32 bits, so where long has 64 bits even INT_MIN is distinct from it.
        disk.Read(key, &value, missing);
        return value;
    }

    // Lists names in whatever order the system gives them, so a caller expecting more than one
    // entry has to sort first. A folder that cannot be opened gives an empty list.
    std::vector<std::string> DirEntries(const std::string& dir) const
    {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir.c_str()))
        {
            while (dirent* e = readdir(d))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }

    // Covers the table of scalars plus, for each difficulty, the 4 selected levels and the 40 high
    // scores. The /Options group and the play records are not looked at here.
    void ExpectDefaults() const
    {
        for (const Scalar& s : kScalars)
            EXPECT_EQ(s.def, s.get()) << s.key;
        for (unsigned stage = 0; stage < 4; ++stage)
        {
            EXPECT_EQ(0, config_get_current_level_easy(stage));
            EXPECT_EQ(0, config_get_current_level_medium(stage));
            EXPECT_EQ(0, config_get_current_level_hard(stage));
        }
        for (int* scores : { config_array_get_high_scores_easy(), config_array_get_high_scores_medium(),
                 config_array_get_high_scores_hard() })
            for (int i = 0; i < 40; ++i)
                EXPECT_EQ(0, scores[i]) << i;
    }

    std::string mRoot, mHome, mConfigDir;
};

TEST_F(Settings, FirstRunGivesTheDefaultsAndWritesNothing)
{
    StderrCapture err;
    config_init();
    EXPECT_EQ("", err.Text());
    ExpectDefaults();
    EXPECT_EQ(1, config_get_player_difficulty()); // Medium
    EXPECT_EQ(2, config_get_music_control()); // Loop
    EXPECT_EQ(-1, config_get_display_index()); // no stored display choice
    config_flush();
    // Asking for a key that has a default of 2 shows that flushing an untouched store adds nothing
    // to the file; had it been written, the answer would be 2 and not LONG_MIN.
    EXPECT_EQ(LONG_MIN, ReadFromDisk("/Player/Music")); // defaults are not written back
}

TEST_F(Settings, SettersWriteThroughAtOnceAndReachTheFileOnFlush)
{
    config_init();
    // The 23 scalars get 1000 to 1022, all different, so two settings sharing a field would be
    // noticed. These setters take the number as given: difficulty reads back 1000 here, although a
    // load puts such a value back to its default.
    int value = 1000;
    for (const Scalar& s : kScalars)
    {
        s.set(value);
        EXPECT_EQ(value, s.get()) << s.key;
        ++value;
    }
    // Indexes count from 0 and the keys in the file from 1. Stage 3 is therefore looked for as
    // SelectedLevel4, and score index 39 as HighScore40.
    config_set_current_level_easy(3, 7);
    config_set_current_level_medium(0, 4);
    config_set_current_level_hard(2, 9);
    config_set_high_scores_easy(0, 12);
    config_set_high_scores_medium(39, 75);
    config_set_high_scores_hard(20, 300);
    EXPECT_EQ(7, config_get_current_level_easy(3));
    EXPECT_EQ(4, config_get_current_level_medium(0));
    EXPECT_EQ(9, config_get_current_level_hard(2));
    EXPECT_EQ(12, config_array_get_high_scores_easy()[0]);
    EXPECT_EQ(75, config_array_get_high_scores_medium()[39]);
    EXPECT_EQ(300, config_array_get_high_scores_hard()[20]);

    // Nothing is on disk before the flush: an abnormal end here would lose it all.
    EXPECT_EQ(LONG_MIN, ReadFromDisk("/Player/Music"));
    config_flush();

    value = 1000;
    for (const Scalar& s : kScalars)
        EXPECT_EQ(value++, ReadFromDisk(s.key)) << s.key;
    const struct
    {
        const char* key;
        long value;
    } arrays[] = { { "/Game/Easy/SelectedLevel4", 7 }, { "/Game/Medium/SelectedLevel1", 4 },
        { "/Game/Hard/SelectedLevel3", 9 }, { "/Game/Easy/HighScore1", 12 },
        { "/Game/Medium/HighScore40", 75 }, { "/Game/Hard/HighScore21", 300 } };
    for (const auto& a : arrays)
        EXPECT_EQ(a.value, ReadFromDisk(a.key)) << a.key;
    // Index 38 was not set, so its key must be missing: changing one entry of an array does not
    // write out its neighbours.
    EXPECT_EQ(LONG_MIN, ReadFromDisk("/Game/Medium/HighScore39"));

    const std::string text = ReadFile();
    EXPECT_NE(std::string::npos, text.find("[Game/Medium]")) << text;
    EXPECT_NE(std::string::npos, text.find("HighScore40=75")) << text;

    // A later change stays in memory until the next flush.
    config_set_music_control(0);
    // Music is the second row of kScalars, so the loop above gave it 1001, and that must still be
    // on disk while memory already holds 0.
    EXPECT_EQ(1001, ReadFromDisk("/Player/Music"));
    config_flush();
    EXPECT_EQ(0, ReadFromDisk("/Player/Music"));
}

// Each setting written with a value of its own must come back under its own key and no other, and
// the file must hold nothing else: a setting wired to another's key or field would show here.
TEST_F(Settings, EverySettingLandsUnderItsOwnKeyAndNothingElseIsWritten)
{
    config_init();
    std::map<std::string, std::string> expected;
    int value = 1000;
    for (const Scalar& s : kScalars)
    {
        s.set(value);
        expected[s.key] = std::to_string(value++);
    }
    // The numbering goes on where the scalars stopped. Each difficulty uses 4 + 40 = 44 values:
    // Easy 1023 to 1066, Medium 1067 to 1110, Hard 1111 to 1154. Since no number occurs twice, a
    // wrong value in the file also shows which setting it came from.
    const struct
    {
        const char* name;
        void (*set_level)(unsigned, int);
        void (*set_high_score)(unsigned, int);
    } difficulties[] = {
        { "Easy", config_set_current_level_easy, config_set_high_scores_easy },
        { "Medium", config_set_current_level_medium, config_set_high_scores_medium },
        { "Hard", config_set_current_level_hard, config_set_high_scores_hard },
    };
    for (const auto& d : difficulties)
    {
        const std::string group = std::string("/Game/") + d.name + "/";
        for (unsigned stage = 0; stage < 4; ++stage)
        {
            d.set_level(stage, value);
            expected[group + "SelectedLevel" + std::to_string(stage + 1)] = std::to_string(value++);
        }
        for (unsigned index = 0; index < 40; ++index)
        {
            d.set_high_score(index, value);
            expected[group + "HighScore" + std::to_string(index + 1)] = std::to_string(value++);
        }
    }
    // The options get values inside their ranges, unlike the numbers above, because the window
    // setters check what they are given and would not keep 1155. WindowX is negative to show that
    // the sign survives.
    config_set_music_volume(30);
    config_set_effects_volume(70);
    config_set_bubble_symbols(1);
    config_set_windowed(1);
    config_set_window_rect(-8, 12, 800, 600);
    config_set_display_refresh(75);
    const std::pair<const char*, const char*> options[] = { { "/Options/MusicVolume", "30" },
        { "/Options/EffectsVolume", "70" }, { "/Options/BubbleSymbols", "1" }, { "/Options/Windowed", "1" },
        { "/Options/WindowX", "-8" }, { "/Options/WindowY", "12" }, { "/Options/WindowWidth", "800" },
        { "/Options/WindowHeight", "600" }, { "/Options/DisplayRefresh", "75" } };
    for (const auto& o : options)
        expected[o.first] = o.second;
    config_flush();

    // The file as the next run's reader sees it: "[group]" lines and "name=value" lines.
    std::map<std::string, std::string> written;
    std::string group;
    const std::string text = ReadFile();
    // Splits the file by hand and not with the toolkit's reader, so that duplicate keys and stray
    // lines cannot be hidden by it. In the group [Game/Medium], the line HighScore40=75 becomes
    // the key /Game/Medium/HighScore40.
    for (size_t start = 0, end; start < text.size(); start = end + 1)
    {
        end = text.find('\n', start);
        ASSERT_NE(std::string::npos, end) << "every line ends in a newline";
        const std::string line = text.substr(start, end - start);
        const size_t equals = line.find('=');
        if (!line.empty() && line[0] == '[' && line.back() == ']')
            group = "/" + line.substr(1, line.size() - 2);
        else if (equals != std::string::npos)
        {
            const std::string key = group + "/" + line.substr(0, equals);
            EXPECT_EQ(0u, written.count(key)) << key << " written twice";
            written[key] = line.substr(equals + 1);
        }
        else
            ADD_FAILURE() << "stray line: " << line;
    }
    // Comparing whole maps catches a missing key, a wrong value and an extra key alike. Options
    // not set above, such as the language, are not expected, so writing their defaults would fail
    // here.
    EXPECT_EQ(expected, written);

    // Read back, each field holds what was written to its key, or its default where no menu could have
    // stored that value (these values are no key codes either).
    ConfigurationSettings saved = gConfigurationSettings;
    const WindowOptions saved_window = gWindowOptions;
    std::memset(&gConfigurationSettings, 0, sizeof gConfigurationSettings);
    std::memset(&gWindowOptions, 0, sizeof gWindowOptions);
    config_init();
    // Turns the saved copy into what a reload should give. Difficulty was saved as 1000, which is
    // past its maximum, so the copy gets the default 1. The three key codes, 1005 to 1007, are
    // reset whatever the table's range says, because no key sends them.
    for (const SettingKey& k : kSettingKeys)
    {
        const bool key_code
            = k.id == kSettingControlFire || k.id == kSettingControlLeft || k.id == kSettingControlRight;
        // The table's pointers lead into the live globals, so the distance from the start of
        // gConfigurationSettings serves to find the same field in the copy. Entries whose field
        // lies outside that struct, such as the window options, are skipped; the window options
        // are compared unchanged at the end.
        const ptrdiff_t offset
            = reinterpret_cast<char*>(k.field) - reinterpret_cast<char*>(&gConfigurationSettings);
        if (offset < 0 || offset >= static_cast<ptrdiff_t>(sizeof saved))
            continue;
        int32_t* fields = reinterpret_cast<int32_t*>(reinterpret_cast<char*>(&saved) + offset);
        for (unsigned i = 0; i < k.count; ++i)
            if (key_code || fields[i] < k.min || fields[i] > k.max)
                fields[i] = k.def;
    }
    EXPECT_EQ(0, std::memcmp(&saved, &gConfigurationSettings, sizeof saved));
    EXPECT_EQ(0, std::memcmp(&saved_window, &gWindowOptions, sizeof saved_window));
}

TEST_F(Settings, PlayRecordsLandUnderDailyAndStatsAndReadBack)
{
    config_init();
    // A record is changed as a whole: copy the current one, edit the copy and hand it back. The
    // copy starts from the loaded record, so fields not edited here count as unchanged and their
    // keys stay out of the file.
    std::unique_ptr<PlayRecord> record(new PlayRecord(*config_get_play_record(2)));
    record->daily_day[5] = 20806;
    record->daily_time[5] = 95;
    record->daily_last_won = 20806;
    record->daily_streak = 3;
    record->levels_won = 12;
    record->longest_win_run = 4;
    record->seconds_played = -40; // stored as none, never below zero
    config_set_play_record(2, *record);
    // Only 0, 1 and 2 are difficulties. A record for 3 or -1 is ignored, and asking for one gives
    // null, so a caller has to check before using the result.
    config_set_play_record(3, *record);
    config_set_play_record(-1, *record);
    EXPECT_EQ(nullptr, config_get_play_record(3));
    EXPECT_EQ(nullptr, config_get_play_record(-1));
    config_flush();

    // Index 5 appears as Day6 and Time6. SecondsPlayed is expected as 0 and not as missing: the
    // -40 differed from the old value, so the key is written, but with the corrected number. Day1
    // and the other difficulties were not touched and have no key.
    const std::pair<const char*, long> keys[] = { { "/Daily/Hard/Day6", 20806 }, { "/Daily/Hard/Time6", 95 },
        { "/Daily/Hard/LastWon", 20806 }, { "/Daily/Hard/Streak", 3 }, { "/Stats/Hard/LevelsWon", 12 },
        { "/Stats/Hard/LongestWinRun", 4 }, { "/Stats/Hard/SecondsPlayed", 0 },
        { "/Daily/Hard/Day1", LONG_MIN }, { "/Stats/Easy/LevelsWon", LONG_MIN },
        { "/Stats/Medium/LevelsWon", LONG_MIN } };
    for (const auto& k : keys)
        EXPECT_EQ(k.second, ReadFromDisk(k.first)) << k.first << ": only what changed is written";
    EXPECT_EQ(0, config_get_play_record(2)->seconds_played);

    const PlayRecord saved = *config_get_play_record(2);
    // Fills the records with a pattern that no load would produce, so every field config_init
    // fails to set shows up, including those that have no key in the file and must become 0.
    std::memset(gPlayRecords, 0xAB, sizeof gPlayRecords);
    config_init();
    EXPECT_EQ(0, std::memcmp(&saved, config_get_play_record(2), sizeof saved));
    EXPECT_EQ(0, config_get_play_record(0)->levels_won);

    // What a damaged file holds reads as none; what is sound is kept.
    delete wxConfigBase::Set(nullptr);
    WriteFile("[Stats/Easy]\nLevelsWon=-5\nGroupsBurst=lots\nStarsFreed=99999999999\nLevelsLost=8\n"
              "[Daily/Easy]\nStreak=7\nTime3=-1\n");
    config_init();
    // Each bad value falls back by itself: the negative, the word and the number too large for 32
    // bits read as 0, while LevelsLost and Streak beside them keep 8 and 7. Time3 is index 2 of
    // the array.
    const PlayRecord& easy = *config_get_play_record(0);
    EXPECT_EQ(0, easy.levels_won);
    EXPECT_EQ(0, easy.groups_burst);
    EXPECT_EQ(0, easy.stars_freed);
    EXPECT_EQ(8, easy.levels_lost);
    EXPECT_EQ(7, easy.daily_streak);
    EXPECT_EQ(0, easy.daily_time[2]);
}

TEST_F(Settings, ValuesSurviveFlushAndReload)
{
    config_init();
    config_set_player_difficulty(2);
    config_set_music_control(0);
    config_set_control_left('A');
    config_set_eula_version(1);
    config_set_display_index(0);
    // The display geometry takes the full 32-bit range, so the two extremes check that no digit or
    // sign is lost on the way through the text file. The other settings get values within their
    // ranges, since a reload would not keep others.
    config_set_display_client_top(INT_MIN);
    config_set_display_game_width(INT_MAX);
    config_set_current_stage_hard(4);
    config_set_max_level_medium(40);
    config_set_current_level_medium(1, 5);
    for (unsigned i = 0; i < 40; ++i)
        config_set_high_scores_easy(i, static_cast<int>(i * 3 + 1));
    config_flush();
    const ConfigurationSettings saved = gConfigurationSettings;

    // Overwrites memory with a pattern, so the comparison passes only if the reload fills in the
    // whole struct. Score index 39 was stored as 39 * 3 + 1 = 118.
    std::memset(&gConfigurationSettings, 0xAB, sizeof gConfigurationSettings);
    config_init();
    EXPECT_EQ(0, std::memcmp(&saved, &gConfigurationSettings, sizeof saved));
    EXPECT_EQ(0, config_get_music_control());
    EXPECT_EQ(INT_MIN, config_get_display_client_top());
    EXPECT_EQ(118, config_array_get_high_scores_easy()[39]);
}

TEST_F(Settings, UnreadableValuesFallBackToTheirDefaults)
{
    const char junk_bytes[] = "\x00\xff\xfe\x01garbage\x7f\x80\n";
    // The length is given because the bytes start with a zero; built from the pointer alone, the
    // string would be empty. The - 1 leaves out the terminator that the compiler adds.
    const std::string junk(junk_bytes, sizeof junk_bytes - 1);
    // All the damage is in one file, so every bad line also tests that reading goes on after it:
    // HighScore6=41 stands near the end and must still arrive. The final line of 5000 letters has
    // neither a group nor an equals sign.
    WriteFile("this line means nothing\n"
              "[Player]\n"
              "Difficulty=99999999999\n" // does not fit 32 bits
              "Music=loud\n"
              "TutorialRun=1\n"
              "= value without a name\n"
              "[Control\n"
              "Direction=1\n" // still in [Player]: the broken header is skipped
              "[Control]\n"
              "Speed=-3\n" // out of range
              "Fire= 65 \n"
              "Left=3.5\n"
              "Right=0x20\n"
              "Direction=\n"
              "Direction\n"
        + junk
        + "[Registration]\n"
          "EulaVersion=2147483648\n"
          "[Display]\n"
          "Index=-2147483649\n"
          "Top=-2147483648\n"
          "Width=2147483647\n"
          "Height=12abc\n"
          "[Game/Easy]\n"
          "HighScore5=\"40\"\n"
          "HighScore6=41\n"
          "HighScore41=99\n"
          "SelectedLevel0=3\n"
          "[[[\n"
        + std::string(5000, 'x') + "\n");
    // The toolkit reports lines it cannot parse on stderr. The empty text expected here means that
    // a damaged file is read without such noise reaching the player's terminal.
    StderrCapture err;
    config_init();
    EXPECT_EQ("", err.Text());
    const struct
    {
        int actual, expected;
        const char* what;
    } cases[] = {
        { config_get_player_difficulty(), 1, "too large" },
        { config_get_music_control(), 2, "not a number" },
        { config_get_has_run_tutorial(), 1, "plain value" },
        { config_get_control_speed(), 1, "negative" },
        { config_get_control_fire(), 65, "spaces round a number" },
        { config_get_control_left(), 314, "fraction" },
        { config_get_control_right(), 316, "hexadecimal" },
        { config_get_control_direction(), 0, "empty" },
        { config_get_eula_version(), 0, "one past the largest" },
        { config_get_display_index(), -1, "one below the smallest" },
        { config_get_display_client_top(), INT_MIN, "smallest" },
        { config_get_display_client_width(), INT_MAX, "largest" },
        { config_get_display_client_height(), 0, "trailing letters" },
        { config_array_get_high_scores_easy()[5], 41, "after a quoted value" },
        { config_get_current_level_easy(0), 0, "key numbers start at 1" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.actual) << c.what;

    // After reading such a file the store must still be able to save. The new Music value has to
    // come back, and TutorialRun, which was sound in the damaged file, has to survive the rewrite.
    config_set_music_control(0);
    config_flush();
    config_init();
    EXPECT_EQ(0, config_get_music_control());
    EXPECT_EQ(1, config_get_has_run_tutorial());
}

TEST_F(Settings, FileInAnyEncodingReadsAndWritesBack)
{
    const std::string text = "[Player]\nMusic=1\n[Control]\nFire=13\nName=\xe9\n";
    // UTF-16 with a byte order mark, as an editor on another system might save it.
    std::string utf16("\xff\xfe", 2);
    // Builds little-endian UTF-16, as the mark FF FE announces: each byte becomes a code unit with
    // a zero high byte. This works because no character of the text lies above U+00FF; the
    // accented letter turns into E9 00.
    for (char c : text)
    {
        utf16.push_back(c);
        utf16.push_back('\0');
    }
    // Name is no setting of the game, yet it must survive a save. The same letter arrives as E9 in
    // Latin-1, E9 00 in UTF-16 and C3 A9 in UTF-8, and leaves as C3 A9 each time. The damaged
    // sequence would stand for 13B68F, above the limit 10FFFF, and comes back as EF BF BD, the
    // replacement character.
    const struct
    {
        const char* what;
        std::string bytes;
        const char* name_written; // how Name= comes back
    } cases[] = {
        { "UTF-16", utf16, "Name=\xc3\xa9" },
        { "UTF-8 with a byte order mark",
            "\xef\xbb\xbf[Player]\nMusic=1\n[Control]\nFire=13\nName=\xc3\xa9\n", "Name=\xc3\xa9" },
        { "Latin-1", text, "Name=\xc3\xa9" },
        // Beyond the last code point: no UTF-8 form, so it must not block later writes.
        { "damaged UTF-8", "[Player]\nMusic=1\n[Control]\nFire=13\nName=\xf4\xbb\x9a\x8f\n",
            "Name=\xef\xbf\xbd" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteFile(c.bytes);
        config_init();
        EXPECT_EQ(1, config_get_music_control());
        EXPECT_EQ(13, config_get_control_fire());

        // The change gives the flush something to save, so that the file is really rewritten. Its
        // new contents are then read back from cleared memory, to show that the store accepts its
        // own output.
        config_set_control_left(65);
        config_flush();
        const std::string written = ReadFile();
        EXPECT_NE(std::string::npos, written.find("Left=65")) << "not rewritten as UTF-8";
        EXPECT_NE(std::string::npos, written.find(c.name_written)) << written;
        std::memset(&gConfigurationSettings, 0, sizeof gConfigurationSettings);
        config_init();
        EXPECT_EQ(1, config_get_music_control());
        EXPECT_EQ(13, config_get_control_fire());
        EXPECT_EQ(65, config_get_control_left());
        delete wxConfigBase::Set(nullptr);
    }
}

TEST_F(Settings, DirectoryInPlaceOfTheFileGivesDefaults)
{
    ASSERT_EQ(0, mkdir(FilePath().c_str(), 0755));
    StderrCapture err;
    config_init();
    ExpectDefaults();
    // A store that cannot use its file must still work for the session: the new value stays in
    // memory although neither the flush nor the exit can save it.
    config_set_music_control(1);
    config_flush();
    EXPECT_EQ(1, config_get_music_control());
    delete wxConfigBase::Set(nullptr); // the exit path writes once more
    // The text is read after the start, the flush and the deletion of the store have all met the
    // directory, so an exact match also proves that the message is given only once.
    EXPECT_EQ("orbvault: Orb Vault cannot read its settings file " + FilePath()
            + " (it is not a regular file). It plays with the default settings and leaves the file as it "
              "is.\n",
        err.Text());
    // config_trouble holds the bare sentence. The 10 characters of "orbvault: " are cut from the
    // front and the newline from the end, which makes 11 fewer in all.
    EXPECT_EQ(err.Text().substr(10, err.Text().size() - 11), config_trouble());
    struct stat st;
    ASSERT_EQ(0, stat(FilePath().c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(std::vector<std::string> { kFileName }, DirEntries(mConfigDir)); // no temporaries left
}

// The game words the trouble in the player's language: the store gives what it found, and every text
// of the sentence, the reason too, passes through the game's translation.
TEST_F(Settings, TroubleIsFoundAsARecordAndWordedThroughTheTranslation)
{
    ASSERT_EQ(0, mkdir(FilePath().c_str(), 0755));
    StderrCapture err;
    config_init();
    delete wxConfigBase::Set(nullptr);
    // Read after the store is gone, so the record must not depend on it. It carries a kind, a path
    // and a cause, and no finished English text, which is what allows it to be worded later in
    // another language.
    const SettingsTrouble found = config_trouble_found();
    EXPECT_EQ(SettingsTroubleKind::kCannotRead, found.kind);
    EXPECT_EQ(FilePath(), found.path);
    EXPECT_EQ(SettingsTroubleCause::kNotRegularFile, found.cause);

    // Stands in for the game's translation: it knows two texts and gives back its argument for the
    // rest. It has to return literals or that argument, because a pointer into the local string
    // would be invalid after the return. In the sentence, %1 is the path and %2 the reason.
    const auto translate = [](const char* text) -> const char*
    {
        const std::string id = text;
        if (id == "it is not a regular file")
            return "keine normale Datei";
        if (id.find("cannot read") != std::string::npos)
            return "Lesen von %1 scheitert (%2).";
        return text;
    };
    EXPECT_EQ("Lesen von " + FilePath() + " scheitert (keine normale Datei).",
        config_trouble_sentence(found, translate));

    // A system error reads as the system words it; no trouble is no sentence.
    SettingsTrouble save;
    // Filled in by hand, since a full disk is hard to bring about. The translation does not know
    // the system's error text, so the expected reason is exactly what strerror gives.
    save.kind = SettingsTroubleKind::kCannotSave;
    save.path = "/x/y.conf";
    save.error = ENOSPC;
    EXPECT_NE(std::string::npos,
        config_trouble_sentence(save, translate)
            .find("/x/y.conf (" + std::string(std::strerror(ENOSPC)) + ")"));
    EXPECT_EQ("", config_trouble_sentence(SettingsTrouble(), translate));
}

TEST_F(Settings, FailedFlushKeepsTheOldFileWhole)
{
    config_init();
    config_set_music_control(1);
    config_flush();
    const std::string before = ReadFile();
    ASSERT_NE("", before);

    // Enough new content that a partial write would show.
    for (unsigned i = 0; i < 40; ++i)
        config_set_high_scores_hard(i, 1000 + static_cast<int>(i));

    // Writes beyond a few hundred bytes fail, as on a full disk; works for root too.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit;
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit tiny = old_limit;
    tiny.rlim_cur = 512; // room for the message on stderr, not for the new file
    setrlimit(RLIMIT_FSIZE, &tiny);
    {
        StderrCapture err;
        config_flush();
        // The limit holds for every file the process writes, so it is lifted before the results
        // are checked and reported. Only the soft limit was lowered, which is what allows an
        // ordinary user to raise it again.
        setrlimit(RLIMIT_FSIZE, &old_limit);
        EXPECT_EQ("orbvault: Orb Vault cannot save its settings to " + FilePath()
                + " (File too large). The progress of this session is not kept; the file keeps what it held "
                  "before.\n",
            err.Text());
        // Told once a run: the next failure adds nothing.
        StderrCapture again;
        setrlimit(RLIMIT_FSIZE, &tiny);
        config_flush();
        setrlimit(RLIMIT_FSIZE, &old_limit);
        EXPECT_EQ("", again.Text());
    }
    EXPECT_EQ(before, ReadFile());
    EXPECT_EQ(std::vector<std::string> { kFileName }, DirEntries(mConfigDir)); // no temporary left behind

    // Root may write to a folder whatever its mode, so this part would prove nothing there. For
    // other users, mode 0555 stops new files from being created in the folder, and the reason must
    // be the system's own wording.
    if (geteuid() != 0)
    {
        chmod(mConfigDir.c_str(), 0555);
        // The failure above has already used up the one message of the run; without this the
        // second kind of failure would be silent.
        config_forget_trouble();
        StderrCapture err;
        config_flush();
        EXPECT_NE(std::string::npos, err.Text().find("(Permission denied)")) << err.Text();
        chmod(mConfigDir.c_str(), 0755);
        EXPECT_EQ(before, ReadFile());
    }

    // The changes were kept in memory and a later flush still writes them.
    config_flush();
    // Three flushes have failed by now, or two for root, and the scores must still count as
    // unsaved. Index 39 was given 1000 + 39 = 1039.
    EXPECT_EQ(1039, ReadFromDisk("/Game/Hard/HighScore40"));
}

TEST_F(Settings, FileFollowsTheXdgLayoutAndItsDirectoryIsCreated)
{
    // In both cases the folder does not exist yet: new/dir needs two levels made, and the
    // fixture's home has no .config. The second case has no XDG_CONFIG_HOME and so uses the
    // fallback below HOME.
    const struct
    {
        bool xdg_set;
        std::string file;
    } cases[] = {
        { true, mConfigDir + "/new/dir/" + kFileName },
        { false, mHome + "/.config/" + kFileName },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        if (c.xdg_set)
            setenv("XDG_CONFIG_HOME", (mConfigDir + "/new/dir").c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        config_init();
        config_set_control_fire(13);
        config_flush();
        struct stat st;
        ASSERT_EQ(0, stat(c.file.c_str(), &st));
        EXPECT_TRUE(S_ISREG(st.st_mode));
        delete wxConfigBase::Set(nullptr);
    }
}

TEST_F(Settings, BadArrayIndexThrowsAndStoresNothing)
{
    config_init();
    const ConfigurationSettings before = gConfigurationSettings;
    // The score arrays have 40 entries and the level arrays 4, so 40 and 4 are the first bad
    // indexes, and 40 for a level would only be valid for a score. 4000000000 would be -294967296
    // as a signed int and slip under a signed comparison with 40.
    const struct
    {
        void (*set)(unsigned, int);
        unsigned index;
    } cases[] = {
        { config_set_high_scores_easy, 40 },
        { config_set_high_scores_medium, 40 },
        { config_set_high_scores_hard, 4000000000u },
        { config_set_current_level_easy, 4 },
        { config_set_current_level_medium, 5 },
        { config_set_current_level_hard, 40 },
    };
    for (const auto& c : cases)
    {
        try
        {
            c.set(c.index, 75);
            ADD_FAILURE() << "no throw for index " << c.index;
        }
        catch (const char* id)
        {
            EXPECT_STREQ("{22171280-25EF-440a-8E87-D810C59DA456}", id);
        }
    }
    EXPECT_EQ(0, std::memcmp(&before, &gConfigurationSettings, sizeof before));
    // Gives the flush a real change to write, so that the two missing keys below are looked up in
    // a file that was saved after the bad calls.
    config_set_music_control(1); // something to flush
    config_flush();
    EXPECT_EQ(LONG_MIN, ReadFromDisk("/Game/Medium/HighScore41"));
    EXPECT_EQ(LONG_MIN, ReadFromDisk("/Game/Easy/SelectedLevel5"));
}

TEST_F(Settings, PerDifficultyHelpersPickTheDifficultysSetting)
{
    config_init();
    // Difficulties count 0 easy, 1 medium, 2 hard. Each gets its own numbers, stages 1, 2, 3 and
    // levels 5, 6, 7, so a helper that picked the wrong setting would leave a number that can be
    // told apart.
    for (int difficulty = 0; difficulty < 3; ++difficulty)
    {
        config_set_current_stage(difficulty, 1 + difficulty);
        config_set_current_level(difficulty, 2, 5 + difficulty);
    }
    const ConfigurationSettings before = gConfigurationSettings;
    for (int other : { -1, 3, 100 })
    {
        config_set_current_stage(other, 3);
        config_set_current_level(other, 1, 9);
        config_set_current_level(other, 99, 9); // no array to index, so no throw either
    }
    EXPECT_EQ(0, std::memcmp(&before, &gConfigurationSettings, sizeof before));
    EXPECT_EQ(1, config_get_current_stage_easy());
    EXPECT_EQ(2, config_get_current_stage_medium());
    EXPECT_EQ(3, config_get_current_stage_hard());
    EXPECT_EQ(5, config_get_current_level_easy(2));
    EXPECT_EQ(6, config_get_current_level_medium(2));
    EXPECT_EQ(7, config_get_current_level_hard(2));
    config_flush();
    EXPECT_EQ(7, ReadFromDisk("/Game/Hard/SelectedLevel3"));
    EXPECT_EQ(2, ReadFromDisk("/Game/Medium/SelectedStage"));
}

TEST_F(Settings, DifficultyTableReachesOnlyItsOwnDifficulty)
{
    config_init();
    ConfigurationSettings& c = gConfigurationSettings;
    struct Row
    {
        int32_t* stage;
        int32_t* levels;
        int32_t* max_level;
        int32_t* high_scores;
    };
    // Points straight at the struct's fields, independent of the table under test. If a row's
    // getter and setter were both wired to the same wrong difficulty, they would agree with each
    // other and only this comparison would notice.
    const Row rows[3] = {
        { &c.current_stage_easy, c.current_level_easy, &c.max_level_easy, c.high_scores_easy },
        { &c.current_stage_medium, c.current_level_medium, &c.max_level_medium, c.high_scores_medium },
        { &c.current_stage_hard, c.current_level_hard, &c.max_level_hard, c.high_scores_hard },
    };
    // Each difficulty writes its own values through its row; a row that reached another
    // difficulty's settings would leave the wrong value there.
    for (unsigned d = 0; d < 3; ++d)
    {
        const DifficultySettings* settings = config_difficulty_settings(d);
        ASSERT_NE(nullptr, settings) << d;
        settings->set_current_stage(int(2 + d));
        settings->set_current_level(1, int(4 + d));
        settings->set_max_level(int(11 + d));
        settings->set_high_score(17, int(60 + d));
    }
    // A second loop, run after all three difficulties are written: checked right after its own
    // write, a value overwritten by a later difficulty would still look right.
    for (unsigned d = 0; d < 3; ++d)
    {
        SCOPED_TRACE(d);
        const DifficultySettings* settings = config_difficulty_settings(d);
        EXPECT_EQ(int(2 + d), *rows[d].stage);
        EXPECT_EQ(int(4 + d), rows[d].levels[1]);
        EXPECT_EQ(int(11 + d), *rows[d].max_level);
        EXPECT_EQ(int(60 + d), rows[d].high_scores[17]);
        EXPECT_EQ(int(2 + d), settings->get_current_stage());
        EXPECT_EQ(int(4 + d), settings->get_current_level(1));
        EXPECT_EQ(int(11 + d), settings->get_max_level());
        // Compares addresses, not contents: the getter must hand out the live array, so that
        // callers see later changes of the scores.
        EXPECT_EQ(rows[d].high_scores, settings->get_high_scores());
    }
    for (unsigned other : { 3u, 100u, unsigned(-1) })
        EXPECT_EQ(nullptr, config_difficulty_settings(other)) << other;
    config_flush();
    EXPECT_EQ(4, ReadFromDisk("/Game/Hard/SelectedStage"));
    EXPECT_EQ(5, ReadFromDisk("/Game/Medium/SelectedLevel2"));
    EXPECT_EQ(11, ReadFromDisk("/Game/Easy/MaximumLevel"));
    EXPECT_EQ(62, ReadFromDisk("/Game/Hard/HighScore18"));
}

// A save broken at one step: the step fails (the system refused it) or the process dies there.
SettingsSaveStep sBreakAt = kSaveStepCount;
bool sDieThere = false;
// Called by the store at each step of a save: true lets the step go ahead, false makes the store
// treat it as failed. _exit ends the process at once, without destructors or buffered output,
// which is as near to a sudden death as the child can come by itself.
bool BreakSave(SettingsSaveStep step)
{
    if (step != sBreakAt)
        return true;
    if (sDieThere)
        _exit(0);
    return false;
}

TEST_F(Settings, SaveBrokenAtAnyStepLeavesTheOldOrTheNewFile)
{
    // Runs every step four ways: over an existing file or none, with the step refused or the
    // process dying. A first save is the harder case, since there is no old file to fall back on.
    for (const bool first_save : { false, true })
        for (const bool dies : { false, true })
            for (int k = 0; k < kSaveStepCount; ++k)
            {
                const SettingsSaveStep step = static_cast<SettingsSaveStep>(k);
                SCOPED_TRACE(testing::Message() << "step " << k << (dies ? ", process dies" : ", step fails")
                                                << (first_save ? ", first save" : ""));
                delete wxConfigBase::Set(nullptr);
                unlink(FilePath().c_str());
                config_init();
                if (!first_save)
                {
                    config_set_music_control(1);
                    config_flush();
                }
                const std::string old_file = ReadFile();
                // The last score becomes 500 + k + 39 = 539 + k, so the new values differ between
                // neighbouring steps and a file left over from the step before cannot pass for the
                // new one.
                for (unsigned i = 0; i < 40; ++i)
                    config_set_high_scores_easy(i, 500 + k + static_cast<int>(i));

                sBreakAt = step;
                sDieThere = dies;
                config_set_save_hook(BreakSave);
                if (dies)
                {
                    // The child gets a copy of the unsaved values and dies inside the save, while
                    // this process lives on to look at the files. Exit code 0 comes only from the
                    // hook; 3 means the chosen step was never reached.
                    const pid_t child = fork();
                    ASSERT_GE(child, 0);
                    if (child == 0)
                    {
                        config_flush();
                        _exit(3); // the hook never ran
                    }
                    int status = 0;
                    ASSERT_EQ(child, waitpid(child, &status, 0));
                    ASSERT_TRUE(WIFEXITED(status));
                    ASSERT_EQ(0, WEXITSTATUS(status));
                    // This process stands for the next start: its own store must not write.
                    sBreakAt = kSaveCreateTemporary;
                    sDieThere = false;
                    delete wxConfigBase::Set(nullptr);
                }
                else
                    config_flush();
                config_set_save_hook(nullptr);

                // The hook is asked before a step is carried out, so breaking at the rename itself
                // still leaves the old file. Only a break after it finds the new one in place.
                const bool renamed = step > kSaveRename;
                const std::string after = ReadFile();
                if (renamed)
                    EXPECT_NE(std::string::npos, after.find("HighScore40=" + std::to_string(539 + k)))
                        << after;
                else
                    EXPECT_EQ(old_file, after);
                // The store survived a refused step, so it has to tidy up by itself. On a first
                // save that did not reach the rename the folder must be empty, and the flush that
                // follows, now without the hook, must write everything.
                if (!dies)
                {
                    // A refused step removes the temporary at once, and the next save still writes.
                    EXPECT_EQ(first_save && !renamed ? std::vector<std::string> {}
                                                     : std::vector<std::string> { kFileName },
                        DirEntries(mConfigDir));
                    config_flush();
                    EXPECT_EQ(539 + k, ReadFromDisk("/Game/Easy/HighScore40"));
                    continue;
                }

                // The next start clears up after the dead save; on a first save a complete temporary
                // is all there is, so it is adopted.
                const bool adopt = first_save && step >= kSaveSyncFile && !renamed;
                std::memset(&gConfigurationSettings, 0, sizeof gConfigurationSettings);
                config_init();
                const bool new_values = renamed || adopt;
                EXPECT_EQ(new_values ? 539 + k : 0, config_array_get_high_scores_easy()[39]);
                // Music was set to 1 only where a file existed beforehand. After a first save it
                // is the default 2, whether the temporary was adopted or not.
                EXPECT_EQ(first_save ? 2 : 1, config_get_music_control());
                EXPECT_EQ(first_save && !new_values ? std::vector<std::string> {}
                                                    : std::vector<std::string> { kFileName },
                    DirEntries(mConfigDir));
            }
}

TEST_F(Settings, KillsAtRandomMomentsOfSavingNeverLoseOrCorruptTheFile)
{
    // Two versions that differ all through the file, saved in turn by a child until it is killed.
    const auto make_version = [](int base)
    {
        for (unsigned i = 0; i < 40; ++i)
        {
            config_set_high_scores_easy(i, base + static_cast<int>(i));
            config_set_high_scores_hard(i, base * 2 + static_cast<int>(i));
        }
    };
    // B is saved first and A second, so the file holds A when the kills begin, and both texts come
    // from the store itself. They can be compared as whole strings: anything that equals neither
    // is a mixture or a cut-off file.
    config_init();
    make_version(2000);
    config_flush();
    const std::string version_b = ReadFile();
    make_version(1000);
    config_flush();
    const std::string version_a = ReadFile();
    ASSERT_NE(version_a, version_b);

    // The fixed seed repeats the same delays in each run; where in a save the kill lands still
    // depends on the machine. That is why the counts are added up and printed, and only the bad
    // ones are checked.
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> delay_us(0, 3000);
    int lost = 0, corrupted = 0, left_over = 0, old_seen = 0, new_seen = 0;
    const int kills = 200;
    for (int n = 0; n < kills; ++n)
    {
        // The child sends a byte once it is running, so the delay is measured from there and not
        // from the fork. The parent closes its own write end before reading; otherwise a child
        // that died early would leave it waiting for good.
        int ready[2];
        ASSERT_EQ(0, pipe(ready));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            close(ready[0]);
            ssize_t ignored = write(ready[1], "r", 1);
            (void)ignored;
            // Goes back and forth between 2000 and 1000, since 3000 - 2000 = 1000 and 3000 - 1000
            // = 2000. It starts with version B, so the first save really changes the file. The
            // loop has no end; the child stops only by being killed.
            for (int base = 2000;; base = 3000 - base)
            {
                make_version(base);
                config_flush();
            }
        }
        close(ready[1]);
        char c;
        ASSERT_EQ(1, read(ready[0], &c, 1));
        close(ready[0]);
        usleep(static_cast<useconds_t>(delay_us(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));

        // Read before config_init, which clears up after an interrupted save and could hide what
        // the kill left. A missing file reads as empty and counts as lost.
        const std::string file = ReadFile();
        if (file.empty())
            ++lost;
        else if (file == version_a)
            ++old_seen;
        else if (file == version_b)
            ++new_seen;
        else
            ++corrupted;

        // The next start leaves nothing of the killed save behind and reads one of the versions.
        delete wxConfigBase::Set(nullptr);
        config_init();
        if (DirEntries(mConfigDir) != std::vector<std::string> { kFileName })
            ++left_over;
        // The first easy score equals the version's base number, so 1000 and 2000 are the only
        // answers a start may give; 0 would mean that it fell back to the defaults.
        const int first = config_array_get_high_scores_easy()[0];
        EXPECT_TRUE(first == 1000 || first == 2000) << first;
        // Every round starts from version A again.
        make_version(1000);
        config_flush();
        ASSERT_EQ(version_a, ReadFile());
    }
    std::printf("%d kills during saves: %d lost, %d corrupted, %d left a temporary after restart; "
                "%d kept the old file, %d the new\n",
        kills, lost, corrupted, left_over, old_seen, new_seen);
    EXPECT_EQ(0, lost);
    EXPECT_EQ(0, corrupted);
    EXPECT_EQ(0, left_over);
}

TEST_F(Settings, LeftoversOfAnInterruptedSaveAreClearedAtStart)
{
    const std::string temporary = FilePath() + ".tmp";
    const std::string settings = "[Player]\nMusic=0\n";
    const std::string pending = "[Player]\nMusic=1\n";
    // What counts as complete is the newline at the end: the third temporary has the same text as
    // the second without it and is thrown away, since its last number may be cut short. Music
    // tells the sources apart: 0 is the settings file, 1 the temporary, 2 the default.
    const struct
    {
        const char* name;
        bool settings_file;
        std::string temporary;
        int music; // what the start reads
        bool adopted;
    } cases[] = {
        { "settings file and a complete temporary", true, pending, 0, false },
        { "only a complete temporary", false, pending, 1, true },
        { "only a cut-off temporary", false, "[Player]\nMusic=1", 2, false },
        { "only an empty temporary", false, "", 2, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        delete wxConfigBase::Set(nullptr);
        unlink(FilePath().c_str());
        if (c.settings_file)
            WriteFile(settings);
        std::FILE* f = std::fopen(temporary.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fwrite(c.temporary.data(), 1, c.temporary.size(), f);
        std::fclose(f);
        // A temporary of the toolkit's own writer, as older builds left them.
        std::fclose(std::fopen((mConfigDir + "/net.amberlantern.OrbVaultAb3xYz").c_str(), "wb"));
        std::fclose(std::fopen((mConfigDir + "/net.amberlantern.OrbVault.keep").c_str(), "wb"));

        config_init();
        EXPECT_EQ(c.music, config_get_music_control());
        std::vector<std::string> expected { "net.amberlantern.OrbVault.keep" };
        if (c.settings_file || c.adopted)
            expected.push_back(kFileName);
        std::vector<std::string> entries = DirEntries(mConfigDir);
        std::sort(entries.begin(), entries.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, entries);
        if (c.settings_file)
        {
            // Clearing up must not rewrite a settings file that was fine.
            EXPECT_EQ(settings, ReadFile());
        }
        unlink((mConfigDir + "/net.amberlantern.OrbVault.keep").c_str());
    }
}

TEST_F(Settings, OversizedFileIsNotReadAndNeverOverwritten)
{
    const std::string head = "[Registration]\nEulaVersion=1\n";
    // The limit itself is still allowed and one byte more is not. The 100 MB case shows that the
    // same refusal holds far beyond the limit.
    const struct
    {
        long size;
        bool read;
    } cases[] = { { kSettingsFileSizeLimit, true }, { kSettingsFileSizeLimit + 1, false },
        { 100L * 1024 * 1024, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        delete wxConfigBase::Set(nullptr);
        std::string bytes = head;
        // Comment lines pad the file to its size.
        while (static_cast<long>(bytes.size()) < c.size)
            bytes += "#" + std::string(std::min<long>(78, c.size - static_cast<long>(bytes.size()) - 2), 'x')
                + "\n";
        bytes.resize(static_cast<size_t>(c.size), '\n');
        WriteFile(bytes);

        // Two of the sizes are refused in one process, and each must give its message although it
        // is told only once a run.
        config_forget_trouble();
        StderrCapture err;
        config_init();
        EXPECT_EQ(c.read ? 1 : 0, config_get_eula_version());
        config_set_music_control(1);
        config_flush();
        delete wxConfigBase::Set(nullptr);
        EXPECT_EQ(c.read ? ""
                         : "orbvault: Orb Vault cannot read its settings file " + FilePath()
                    + " (it is larger than 1 MB). It plays with the default settings and leaves the file as "
                      "it is.\n",
            err.Text());
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both strings on a failure,
        // here up to 100 MB each.
        if (!c.read)
            EXPECT_TRUE(ReadFile() == bytes) << "the refused file was changed";
        else
            EXPECT_EQ(1, ReadFromDisk("/Player/Music"));
        EXPECT_EQ(std::vector<std::string> { kFileName }, DirEntries(mConfigDir));
    }
}
} // namespace

// The sound volumes and bubble symbols: their own group in the same file, safe defaults for anything odd.
TEST_F(Settings, OptionsReadTheirDefaultsForMissingOrOddValuesAndSurviveAReload)
{
    config_init();
    EXPECT_EQ(100, config_get_music_volume());
    EXPECT_EQ(100, config_get_effects_volume());
    EXPECT_EQ(0, config_get_bubble_symbols());
    EXPECT_EQ(0, config_get_landing_preview());
    delete wxConfigBase::Set(nullptr);

    // A value out of range becomes the default, not the nearest end. An effects volume of -1 shows
    // this by reading as 100 and not 0, and so does a symbols value of 2, which reads as 0 and not
    // 1.
    const struct
    {
        const char* music;
        const char* effects;
        const char* symbols;
        int music_volume, effects_volume, bubble_symbols;
    } cases[] = {
        { "0", "100", "1", 0, 100, 1 }, // the ends of the ranges
        { "40", "70", "0", 40, 70, 0 }, { "101", "-1", "2", 100, 100, 0 }, // just outside
        { "loud", "", "-1", 100, 100, 0 }, // not numbers, or below
        { "99999999999", "35", "yes", 100, 35, 0 }, // too large for the field; off the steps but in range
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.music);
        // The landing preview is an on-off choice like the symbols, read from the same kind of value.
        WriteFile(std::string("[Options]\nMusicVolume=") + c.music + "\nEffectsVolume=" + c.effects
            + "\nBubbleSymbols=" + c.symbols + "\nLandingPreview=" + c.symbols + "\n");
        config_init();
        EXPECT_EQ(c.music_volume, config_get_music_volume());
        EXPECT_EQ(c.effects_volume, config_get_effects_volume());
        EXPECT_EQ(c.bubble_symbols, config_get_bubble_symbols());
        EXPECT_EQ(c.bubble_symbols, config_get_landing_preview());
        // The original settings are untouched by the new group.
        EXPECT_EQ(2, config_get_music_control());
        delete wxConfigBase::Set(nullptr);
    }

    config_init();
    config_set_music_volume(30);
    config_set_effects_volume(0);
    config_set_bubble_symbols(1);
    config_set_landing_preview(1);
    config_flush();
    EXPECT_EQ(30, ReadFromDisk("/Options/MusicVolume"));
    EXPECT_EQ(0, ReadFromDisk("/Options/EffectsVolume"));
    EXPECT_EQ(1, ReadFromDisk("/Options/BubbleSymbols"));
    EXPECT_EQ(1, ReadFromDisk("/Options/LandingPreview"));
    std::memset(&gConfigurationSettings, 0, sizeof gConfigurationSettings);
    config_init();
    EXPECT_EQ(30, config_get_music_volume());
    EXPECT_EQ(0, config_get_effects_volume());
    EXPECT_EQ(1, config_get_bubble_symbols());
    EXPECT_EQ(1, config_get_landing_preview());
}

// The language choice: 0 (the desktop's) when missing or odd, kept across a reload.
TEST_F(Settings, LanguageChoiceReadsSystemForMissingOrOddValues)
{
    // Choices up to 9 are kept and 10 is the first one refused, so this table has to grow along
    // with the list of languages. A language code such as "de" is not a number and reads as 0.
    const std::pair<const char*, int> cases[]
        = { { "", 0 }, { "0", 0 }, { "2", 2 }, { "9", 9 }, { "10", 0 }, { "-1", 0 }, { "de", 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        WriteFile(std::string("[Options]\nLanguage=") + c.first + "\n");
        config_init();
        EXPECT_EQ(c.second, config_get_language());
        delete wxConfigBase::Set(nullptr);
    }
    config_init();
    config_set_language(9);
    config_flush();
    EXPECT_EQ(9, ReadFromDisk("/Options/Language"));
    std::memset(&gConfigurationSettings, 0, sizeof gConfigurationSettings);
    config_init();
    EXPECT_EQ(9, config_get_language());
}

// The window options live in their own group of the same file, and odd values read as their defaults.
TEST_F(Settings, WindowOptionsDefaultCheckAndSurviveAReload)
{
    config_init();
    // Starts at 1 and not 0, so that the zeros expected below can only have been written by the
    // getter.
    int x = 1, y = 1, width = 1, height = 1;
    config_get_window_rect(&x, &y, &width, &height);
    EXPECT_EQ(0, config_get_windowed()) << "full screen is the default";
    EXPECT_EQ(0, width);
    EXPECT_EQ(0, height);
    EXPECT_EQ(0, config_get_display_refresh());

    struct Case
    {
        const char* file;
        int windowed, x, y, width, height, refresh;
    };
    // The rectangle is taken whole or not at all: with a width of 639 the sound position 5, 5 is
    // dropped too, and so is a rectangle without a height. Windowed and the refresh rate are
    // judged separately, so the last case keeps Windowed at 1 while the rectangle is all 0.
    const Case cases[] = {
        { "[Options]\nWindowed=1\nWindowX=-30\nWindowY=40\nWindowWidth=800\nWindowHeight=600\nDisplayRefresh="
          "75\n",
            1, -30, 40, 800, 600, 75 },
        { "[Options]\nWindowed=2\nWindowX=5\nWindowY=5\nWindowWidth=639\nWindowHeight=600\nDisplayRefresh=-"
          "1\n",
            0, 0, 0, 0, 0, 0 },
        { "[Options]\nWindowed=yes\nWindowX=99999\nWindowY=0\nWindowWidth=800\nWindowHeight=600\n"
          "DisplayRefresh=1001\n",
            0, 0, 0, 0, 0, 0 },
        { "[Options]\nWindowed=-1\nWindowWidth=20000\nWindowHeight=600\n", 0, 0, 0, 0, 0, 0 },
        { "[Options]\nWindowed=1\nWindowX=10\nWindowY=10\nWindowWidth=800\n", 1, 0, 0, 0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        WriteFile(c.file);
        config_init();
        config_get_window_rect(&x, &y, &width, &height);
        EXPECT_EQ(c.windowed, config_get_windowed()) << c.file;
        EXPECT_EQ(c.x, x) << c.file;
        EXPECT_EQ(c.y, y) << c.file;
        EXPECT_EQ(c.width, width) << c.file;
        EXPECT_EQ(c.height, height) << c.file;
        EXPECT_EQ(c.refresh, config_get_display_refresh()) << c.file;
    }

    // What the setters are given is checked the same way; the rest goes to the file under /Options/.
    WriteFile("");
    config_init();
    // Anything but 0 or 1 is stored as the default 0, so a caller cannot pass an arbitrary
    // non-zero number for "on".
    config_set_windowed(7);
    EXPECT_EQ(0, config_get_windowed());
    config_set_window_rect(10, 20, 100, 100);
    config_get_window_rect(&x, &y, &width, &height);
    EXPECT_EQ(0, width) << "a window too small to play in is forgotten";
    config_set_windowed(1);
    // Negative positions are valid, unlike negative sizes. The pattern put over gWindowOptions
    // further down makes sure that the values come back from the file and not from memory.
    config_set_window_rect(-8, 1200, 1280, 720);
    config_set_display_refresh(144);
    config_flush();
    EXPECT_EQ(1, ReadFromDisk("/Options/Windowed"));
    EXPECT_EQ(1280, ReadFromDisk("/Options/WindowWidth"));
    std::memset(&gWindowOptions, 0x5A, sizeof gWindowOptions);
    config_init();
    config_get_window_rect(&x, &y, &width, &height);
    EXPECT_EQ(1, config_get_windowed());
    EXPECT_EQ(-8, x);
    EXPECT_EQ(1200, y);
    EXPECT_EQ(1280, width);
    EXPECT_EQ(720, height);
    EXPECT_EQ(144, config_get_display_refresh());
}

namespace
{
// The file's target as a dotfile manager keeps it: a folder of its own, linked to by the settings file.
class SettingsThroughLinks : public Settings
{
protected:
    std::string Dotfiles() const { return mRoot + "/dotfiles"; }
    // The target comes first, as for symlink itself, and it need not exist. The tests rely on that
    // to make dangling links and loops.
    void Link(const std::string& target, const std::string& link) const
    {
        ASSERT_EQ(0, symlink(target.c_str(), link.c_str())) << link;
    }
    std::string ReadAt(const std::string& path) const
    {
        std::string text;
        if (std::FILE* f = std::fopen(path.c_str(), "rb"))
        {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                text.append(buf, n);
            std::fclose(f);
        }
        return text;
    }
    // Uses lstat, which looks at the link itself. stat would follow it and report the target, so a
    // link replaced by a plain file could not be told from one still in place.
    bool IsLink(const std::string& path) const
    {
        struct stat st;
        return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }
};
} // namespace

TEST_F(SettingsThroughLinks, LinkedFilesAreReadAndSavedInTheirTargetsAndTheLinksStay)
{
    ASSERT_EQ(0, mkdir(Dotfiles().c_str(), 0755));
    const std::string target = Dotfiles() + "/orbvault.conf";
    const std::string middle = mRoot + "/home/middle.conf";
    // A file of the player's beside the target, named as the toolkit named its temporaries.
    const std::string own = Dotfiles() + "/orbvaultbackup";
    {
        std::FILE* f = std::fopen(own.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fclose(f);
    }
    const struct
    {
        const char* what;
        bool chain;
    } cases[] = { { "a link to another folder", false }, { "a chain of two links", true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        delete wxConfigBase::Set(nullptr);
        unlink(FilePath().c_str());
        unlink(middle.c_str());
        {
            std::FILE* f = std::fopen(target.c_str(), "wb");
            ASSERT_NE(nullptr, f);
            std::fputs("[Registration]\nEulaVersion=1\n[Player]\nDifficulty=2\n", f);
            std::fclose(f);
        }
        if (c.chain)
        {
            Link(target, middle);
            // The link lies in mRoot/xdg, so ../home/middle.conf leads to mRoot/home. Resolved
            // against the working directory instead, it would lead nowhere.
            Link("../home/middle.conf", FilePath()); // relative to the link's own folder
        }
        else
            Link(target, FilePath());

        StderrCapture err;
        config_init();
        EXPECT_EQ(1, config_get_eula_version());
        EXPECT_EQ(2, config_get_player_difficulty());
        config_set_high_scores_easy(3, 77);
        config_flush();
        delete wxConfigBase::Set(nullptr);
        EXPECT_EQ("", err.Text());

        EXPECT_TRUE(IsLink(FilePath()));
        EXPECT_EQ(!c.chain || IsLink(middle), true);
        EXPECT_NE(std::string::npos, ReadAt(target).find("HighScore4=77")) << ReadAt(target);
        // Both folders are checked: the one with the link must hold nothing but the link, and the
        // one with the target only the two files that were there before. A temporary left in
        // either would show.
        EXPECT_EQ(std::vector<std::string> { kFileName }, DirEntries(mConfigDir));
        std::vector<std::string> dotfiles = DirEntries(Dotfiles());
        std::sort(dotfiles.begin(), dotfiles.end());
        EXPECT_EQ((std::vector<std::string> { "orbvault.conf", "orbvaultbackup" }), dotfiles); // no temporary
        std::memset(&gConfigurationSettings, 0, sizeof gConfigurationSettings);
        config_init();
        EXPECT_EQ(77, config_array_get_high_scores_easy()[3]);
    }
}

TEST_F(SettingsThroughLinks, DanglingLinkGetsItsTargetAndLoopIsNeverWritten)
{
    ASSERT_EQ(0, mkdir(Dotfiles().c_str(), 0755));
    const std::string target = Dotfiles() + "/orbvault.conf";
    // The target's folder exists and only the file is missing, so the first save may create it
    // through the link. That differs from the last part of this test, where the folder is missing
    // too.
    Link(target, FilePath());
    {
        StderrCapture err;
        config_init();
        ExpectDefaults();
        config_set_music_control(0);
        config_flush();
        EXPECT_EQ("orbvault: The settings file " + FilePath() + " is a link to " + target
                + ", which is missing. Orb Vault starts with the default settings and saves them there.\n",
            err.Text());
    }
    EXPECT_TRUE(IsLink(FilePath()));
    EXPECT_NE(std::string::npos, ReadAt(target).find("Music=0"));

    delete wxConfigBase::Set(nullptr);
    unlink(FilePath().c_str());
    const std::string other = mConfigDir + "/other.conf";
    // The two links name each other, so following them never ends and the system reports an error.
    // Saving has to leave both alone: replacing one with a file would break the player's own
    // set-up.
    Link(other, FilePath());
    Link(FilePath(), other);
    config_forget_trouble();
    StderrCapture err;
    config_init();
    ExpectDefaults();
    config_set_music_control(0);
    config_flush();
    delete wxConfigBase::Set(nullptr);
    EXPECT_EQ("orbvault: Orb Vault cannot follow the link " + FilePath()
            + " to its settings (Too many levels of symbolic links). It plays with the default settings and "
              "leaves the link as it is.\n",
        err.Text());
    EXPECT_TRUE(IsLink(FilePath()));
    EXPECT_TRUE(IsLink(other));
    // Just the two links: a failed save left no temporary beside them.
    EXPECT_EQ(2u, DirEntries(mConfigDir).size());

    // A link into a folder that is gone: the folder is not made, nothing is written.
    unlink(FilePath().c_str());
    unlink(other.c_str());
    Link(mRoot + "/gone/orbvault.conf", FilePath());
    config_forget_trouble();
    StderrCapture gone;
    config_init();
    config_set_music_control(0);
    config_flush();
    delete wxConfigBase::Set(nullptr);
    EXPECT_NE(std::string::npos, gone.Text().find("(No such file or directory)")) << gone.Text();
    struct stat st;
    // Missing folders are made for the usual settings path, but not for a link's target.
    EXPECT_NE(0, stat((mRoot + "/gone").c_str(), &st));
}

// A FIFO would block the first open for good; a device or a socket is no file of settings either.
TEST_F(SettingsThroughLinks, SpecialFilesAreNeverOpenedAndGiveTheDefaults)
{
    const struct
    {
        const char* what;
        std::function<void(const std::string&)> make;
    } cases[] = {
        { "a FIFO", [](const std::string& p) { ASSERT_EQ(0, mkfifo(p.c_str(), 0644)); } },
        { "a device", [](const std::string& p) { ASSERT_EQ(0, symlink("/dev/zero", p.c_str())); } },
        { "a socket",
            [](const std::string& p)
            {
                const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address {};
                address.sun_family = AF_UNIX;
                std::strncpy(address.sun_path, p.c_str(), sizeof address.sun_path - 1);
                // Binding is what creates the socket's entry in the folder. The entry stays after
                // the descriptor is closed, until the next round unlinks it.
                ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address));
                close(fd);
            } },
    };
    // A blocked open would hang the test; an alarm turns that into a failure.
    std::signal(SIGALRM, SIG_DFL);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        delete wxConfigBase::Set(nullptr);
        unlink(FilePath().c_str());
        c.make(FilePath());
        struct stat before;
        ASSERT_EQ(0, lstat(FilePath().c_str(), &before));
        config_forget_trouble();
        StderrCapture err;
        // Covers the start, the flush and the exit, each of which might open the path. The default
        // action of the signal ends the process, so a hang becomes a visible failure after 10
        // seconds; alarm(0) cancels it once the store is gone.
        alarm(10);
        config_init();
        ExpectDefaults();
        config_set_music_control(0);
        config_flush();
        delete wxConfigBase::Set(nullptr);
        alarm(0);
        EXPECT_NE(std::string::npos, err.Text().find("(it is not a regular file). It plays with the default"))
            << err.Text();
        struct stat after;
        ASSERT_EQ(0, lstat(FilePath().c_str(), &after));
        // The same type and the same inode mean that the entry was neither replaced nor made anew.
        // lstat is used so that for the device the link itself is compared, not /dev/zero.
        EXPECT_EQ(before.st_mode, after.st_mode);
        EXPECT_EQ(before.st_ino, after.st_ino);
        EXPECT_EQ(std::vector<std::string> { kFileName }, DirEntries(mConfigDir));
    }
}

// Every key with the values a player or a damaged file may leave: what is read is always a value the
// menus could have stored, so every menu shows it and the session plays with it.
TEST_F(Settings, HostileValuesOfEveryKeyReadAsPlayableValues)
{
    const char* const hostile[] = { "-1", "-2147483648", "2147483647", "999999", "7", "abc", "", "1e3" };
    struct Playable
    {
        SettingId id;
        int min, max;
    };
    // What the game can play with; the rest (agreement, display geometry) is checked where it is used.
    const Playable playable[] = { { kSettingPlayerDifficulty, 0, 2 }, { kSettingMusicControl, 0, 2 },
        { kSettingHasRunTutorial, 0, 1 }, { kSettingControlSpeed, 0, 2 }, { kSettingControlDirection, 0, 1 },
        { kSettingCurrentStageEasy, 0, INT_MAX }, { kSettingCurrentStageMedium, 0, INT_MAX },
        { kSettingCurrentStageHard, 0, INT_MAX }, { kSettingCurrentLevelEasy, 0, INT_MAX },
        { kSettingCurrentLevelMedium, 0, INT_MAX }, { kSettingCurrentLevelHard, 0, INT_MAX },
        { kSettingMaxLevelEasy, 0, 40 }, { kSettingMaxLevelMedium, 0, 40 }, { kSettingMaxLevelHard, 0, 40 },
        { kSettingHighScoresEasy, 0, INT_MAX }, { kSettingHighScoresMedium, 0, INT_MAX },
        { kSettingHighScoresHard, 0, INT_MAX }, { kSettingDisplayIndex, -1, 255 },
        { kSettingMusicVolume, 0, 100 }, { kSettingEffectsVolume, 0, 100 }, { kSettingBubbleSymbols, 0, 1 },
        { kSettingWindowed, 0, 1 }, { kSettingDisplayRefresh, 0, 1000 } };
    for (const char* value : hostile)
        for (const SettingKey& k : kSettingKeys)
        {
            SCOPED_TRACE(std::string(k.key) + " = \"" + value + "\"");
            // The whole file holds only this key, in its group, every entry of an array set.
            std::string key = k.key;
            // Splits the path at its last slash: /Game/Easy/HighScore%1 gives the group
            // [Game/Easy] and the name HighScore%1, where %1 is replaced by 1, 2 and so on up to
            // the count. A key without the marker is written once as it is.
            const size_t slash = key.rfind('/');
            std::string file = "[" + key.substr(1, slash - 1) + "]\n";
            std::string name = key.substr(slash + 1);
            for (unsigned i = 1; i <= k.count; ++i)
            {
                std::string entry = name;
                const size_t marker = entry.find("%1");
                if (marker != std::string::npos)
                    entry.replace(marker, 2, std::to_string(i));
                file += entry + "=" + value + "\n";
            }
            config_init_from_bytes(file);
            // Checks all listed settings each time and not just the one set, so a bad value that
            // strays into another field is found as well.
            for (const Playable& p : playable)
                for (unsigned i = 0; i < kSettingKeys[p.id].count; ++i)
                {
                    const int v = kSettingKeys[p.id].field[i];
                    EXPECT_TRUE(v >= p.min && v <= p.max) << kSettingKeys[p.id].key << " reads " << v;
                }
            // The drop, left and right keys must differ, or one key press would have two meanings.
            // The ranges are the codes the store accepts: 32 to 255, 300 to 500, and 8, 9 and 13.
            // The hostile value 7 lies just below them.
            const int keys[]
                = { config_get_control_fire(), config_get_control_left(), config_get_control_right() };
            EXPECT_TRUE(keys[0] != keys[1] && keys[0] != keys[2] && keys[1] != keys[2]);
            for (int code : keys)
                EXPECT_TRUE((code >= 32 && code <= 255) || (code >= 300 && code <= 500) || code == 8
                    || code == 9 || code == 13)
                    << code;
        }
}

TEST_F(Settings, KeysThatNoKeyboardSendsOrThatShareACodeGoBackToTheDefaultKeys)
{
    // Two rules apply. A code that is no usable key goes back to its default alone, so Fire=65
    // stays beside Left=-1. If two actions then share a code, all three go back: Fire=314 is a
    // valid key but meets the default of Left, and resetting all three cannot cause a new clash.
    const struct
    {
        const char* keys;
        int fire, left, right;
    } cases[] = {
        { "Fire=65\nLeft=66\nRight=67\n", 65, 66, 67 }, // letters are kept
        { "Fire=999999\n", 32, 314, 316 }, { "Left=-1\n", 32, 314, 316 },
        { "Right=2147483647\n", 32, 314, 316 }, { "Fire=27\n", 32, 314, 316 }, // Escape leaves the level
        { "Fire=0\n", 32, 314, 316 }, { "Fire=65\nLeft=-1\n", 65, 314, 316 }, // only the bad one goes back
        { "Fire=314\n", 32, 314, 316 }, // the drop key on the left arrow: all three go back
        { "Left=65\nRight=65\n", 32, 314, 316 },
        { "Fire=13\nLeft=340\nRight=9\n", 13, 340, 9 }, // Return, F1 and Tab are keys
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keys);
        config_init_from_bytes(std::string("[Control]\n") + c.keys);
        EXPECT_EQ(c.fire, config_get_control_fire());
        EXPECT_EQ(c.left, config_get_control_left());
        EXPECT_EQ(c.right, config_get_control_right());
    }
}

// The toolkit drops every write of a key marked '!' in the file; the player's next choice must still be kept.
TEST_F(Settings, KeyMarkedUnchangeableInTheFileIsSavedAgain)
{
    // Shows the mark in several forms: after a line ended by a lone carriage return, doubled and
    // indented, and behind a backslash. Each value must still be read as if the mark were not
    // there.
    WriteFile("[Player]\r!Music=0\n  !!Difficulty=2\n[Game/Hard]\n\\!HighScore40=5\n");
    config_init();
    EXPECT_EQ(0, config_get_music_control());
    EXPECT_EQ(2, config_get_player_difficulty());
    EXPECT_EQ(5, config_array_get_high_scores_hard()[39]);
    // All three values differ from those in the file, so a dropped write would leave the old 0, 2
    // and 5 behind.
    config_set_music_control(1);
    config_set_player_difficulty(0);
    config_set_high_scores_hard(39, 4);
    config_flush();
    delete wxConfigBase::Set(nullptr);
    EXPECT_EQ(1, ReadFromDisk("/Player/Music"));
    EXPECT_EQ(0, ReadFromDisk("/Player/Difficulty"));
    EXPECT_EQ(4, ReadFromDisk("/Game/Hard/HighScore40"));
    // The mark must be gone from the saved file altogether; if it stayed, the next run would meet
    // the same obstacle.
    EXPECT_EQ(std::string::npos, ReadFile().find('!'));
}

// The settings folder named by XDG_CONFIG_HOME is a file: the game says where it looked and plays on.
TEST_F(Settings, UnusableSettingsFolderIsSaidAndNothingIsWritten)
{
    const std::string file = mRoot + "/not-a-folder";
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fputs("keep me\n", f);
        std::fclose(f);
    }
    // The expected path is built from this file, not from FilePath(), which still names the
    // fixture's own folder. A path that runs through a regular file is what makes the system
    // answer "Not a directory".
    setenv("XDG_CONFIG_HOME", file.c_str(), 1);
    StderrCapture err;
    config_init();
    ExpectDefaults();
    config_set_music_control(0);
    config_flush();
    delete wxConfigBase::Set(nullptr);
    EXPECT_EQ("orbvault: Orb Vault cannot read its settings file " + file + "/" + kFileName
            + " (Not a directory). It plays with the default settings and leaves the file as it is.\n",
        err.Text());
    struct stat st;
    ASSERT_EQ(0, stat(file.c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // "keep me" and its newline are 8 bytes, so the player's file was neither emptied nor added
    // to.
    EXPECT_EQ(8, st.st_size);
}
