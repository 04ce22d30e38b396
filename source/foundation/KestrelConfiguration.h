// The persistent settings: one record of integers mirrored in the toolkit's file configuration store.
#pragma once

#include <cstdint>
#include <string>

#include "PlayRecord.h"

// Everything the game remembers between runs; fields change only through the setters below.
struct ConfigurationSettings
{
    int32_t player_difficulty; // 0 Easy, 1 Medium, 2 Hard
    int32_t music_control; // 0 Off, 1 Once, 2 Loop
    int32_t has_run_tutorial; // 1 once the player has made a choice on the stage screen
    int32_t control_speed; // dropper speed: 0 Slow, 1 Normal, 2 Fast
    int32_t control_direction; // 0 Normal, 1 Reverse
    int32_t control_fire; // key code of the drop key
    int32_t control_left; // key code of the turn-left key
    int32_t control_right; // key code of the turn-right key
    int32_t current_stage_easy; // last selected stage, 0..3 (4 once all are finished)
    int32_t current_stage_medium;
    int32_t current_stage_hard;
    int32_t current_level_easy[4]; // last selected level of each stage, 0..9
    int32_t current_level_medium[4];
    int32_t current_level_hard[4];
    int32_t max_level_easy; // highest level won as stage * 10 + level + 1; 0 = none
    int32_t max_level_medium;
    int32_t max_level_hard;
    int32_t high_scores_easy[40]; // best time in seconds per stage * 10 + level; 0 = none
    int32_t high_scores_medium[40];
    int32_t high_scores_hard[40];
    int32_t eula_version; // accepted agreement version; 0 or less = not accepted
    int32_t display_index; // chosen display; -1 = none chosen
    int32_t display_client_top; // geometry of the chosen display when it was chosen
    int32_t display_client_left;
    int32_t display_client_width;
    int32_t display_client_height;
    int32_t display_game_width; // the chosen video mode
    int32_t display_game_height;
    int32_t display_game_depth;

    // Sound volumes and bubble symbols, stored under /Options/; their defaults play as the game always has.
    int32_t music_volume; // percent, 0..100 in steps of 10
    int32_t effects_volume; // percent, 0..100 in steps of 10
    int32_t bubble_symbols; // 0 Off, 1 On: a symbol on every bubble tells its colour apart
    int32_t language; // 0 follows the desktop; 1.. one of the settings menu's languages
    int32_t landing_preview; // 0 Off, 1 On: a mark where the bubble in the nozzle would come to rest
};

// The settings record; all zero until config_init fills it.
extern ConfigurationSettings gConfigurationSettings;

// Opens the settings store (installing it as the toolkit's global configuration) and loads every field.
// A temporary left by an interrupted save is removed, or adopted when it is complete and the settings
// file itself is missing. A settings file that cannot be read, or is larger than
// kSettingsFileSizeLimit, gives the defaults and is never written.
void config_init();
// Writes the store's changes to its file atomically and durably; a failure leaves the old file whole
// and is told as trouble (see config_trouble). Does nothing when nothing changed since the last save.
void config_flush();

// The settings file is the player's name for it; when that name is a symbolic link (a chain of them
// too), the file is read through the links and saves replace the file they end at, so the links stay.
// A value read that no menu stores (out of range, a key no keyboard sends, two keys on one code) reads
// as its default. A link that loops, a file that cannot be read, a FIFO, device, socket or folder in
// its place, or a file above kSettingsFileSizeLimit gives the defaults, is never opened for writing,
// and is told as trouble.

// What went wrong with the settings file.
enum class SettingsTroubleKind
{
    kNone,
    kCannotFollowLink, // path is the link; the link loops, runs too long or ends in a missing folder
    kLinkTargetMissing, // path is the link, target the file it names, which is made by the next save
    kCannotRead, // path is the file read
    kCannotSave, // path is the file written
};

// Why a file could not be read or a link followed or a save made: a system error, or what the store
// found of its own.
enum class SettingsTroubleCause
{
    kError,
    kNotRegularFile,
    kTooLarge,
    kChangedWhileRead,
};

// The first trouble of a run, as the store found it: the game words it for the player.
struct SettingsTrouble
{
    SettingsTroubleKind kind = SettingsTroubleKind::kNone;
    std::string path;
    std::string target;
    SettingsTroubleCause cause = SettingsTroubleCause::kError;
    int error = 0; // the errno, for kError
};

// The trouble as one sentence for the player: the store's English texts, each passed through
// translate (which returns its argument's text in the player's language, or the argument itself),
// with the paths and the reason put in; system errors read as strerror gives them. Empty for kNone.
std::string config_trouble_sentence(const SettingsTrouble& trouble, const char* (*translate)(const char*));
// The first trouble of this run with the settings file; kind kNone when none.
SettingsTrouble config_trouble_found();

// Called once, with the first trouble of the run, as one line for the player (without "orbvault: ").
typedef void (*SettingsTroubleHandler)(const std::string& line);
// Installs the handler that shows the player the first trouble with the settings file; null shows nothing.
void config_set_trouble_handler(SettingsTroubleHandler handler);
// The first trouble of this run with the settings file in English, as it went to stderr; empty when
// none.
std::string config_trouble();
// Forgets the trouble told, so the next trouble is told again; for tests.
void config_forget_trouble();

// Opens a store over bytes as if they were the settings file and loads every field as config_init does;
// the store never writes a file.
void config_init_from_bytes(const std::string& bytes);
// The bytes a save of the store would write now; empty when no store is open.
std::string config_serialise();

// Settings files above this size are refused unread; a real one is a few kilobytes.
constexpr long kSettingsFileSizeLimit = 1024 * 1024;

// The steps of a save, in the order they run.
enum SettingsSaveStep
{
    kSaveCreateTemporary,
    kSaveWrite,
    kSaveSyncFile,
    kSaveCloseFile,
    kSaveRename,
    kSaveOpenFolder,
    kSaveSyncFolder,
    kSaveStepCount
};
// Called before each step of a save; returning false makes that step fail as a refusing system would.
typedef bool (*SettingsSaveHook)(SettingsSaveStep step);
// Installs the hook that tests use to break a save at any step; null runs every step.
void config_set_save_hook(SettingsSaveHook hook);
// The temporary file a save of path writes first, in the same folder.
std::string config_temporary_path(const std::string& path);
// Replaces the file at path by bytes: temporary, fsync, rename over, fsync the folder. On failure
// before the rename the old file is untouched and the temporary removed. True once all steps ran.
bool config_save_file(const std::string& path, const std::string& bytes);

// Loads field from key, or def when the key is missing or not a 32-bit decimal integer.
void SettingInit(int32_t& field, const char* key, int def);
// Loads count entries from the keys made of key_format with %1 = 1..count.
void SettingInit(int32_t* fields, unsigned count, const char* key_format, int def);
// Stores value in field and writes it under key into the store (not flushed).
void SettingSet(int32_t& field, const char* key, int value);
// Stores value in entry index and writes it under key_format with %1 = index + 1; throws its site's GUID
// string, storing nothing, when index >= count.
void SettingSet(int32_t* fields, unsigned count, unsigned index, const char* key_format, int value);

// Every setting in the store, in the order config_init loads them; the window options come last and
// are loaded by config_init_window_options.
enum SettingId
{
    kSettingPlayerDifficulty,
    kSettingMusicControl,
    kSettingHasRunTutorial,
    kSettingControlSpeed,
    kSettingControlDirection,
    kSettingControlFire,
    kSettingControlLeft,
    kSettingControlRight,
    kSettingCurrentStageEasy,
    kSettingCurrentStageMedium,
    kSettingCurrentStageHard,
    kSettingCurrentLevelEasy,
    kSettingCurrentLevelMedium,
    kSettingCurrentLevelHard,
    kSettingMaxLevelEasy,
    kSettingMaxLevelMedium,
    kSettingMaxLevelHard,
    kSettingHighScoresEasy,
    kSettingHighScoresMedium,
    kSettingHighScoresHard,
    kSettingEulaVersion,
    kSettingDisplayIndex,
    kSettingDisplayClientTop,
    kSettingDisplayClientLeft,
    kSettingDisplayClientWidth,
    kSettingDisplayClientHeight,
    kSettingDisplayGameWidth,
    kSettingDisplayGameHeight,
    kSettingDisplayGameDepth,
    kSettingMusicVolume,
    kSettingEffectsVolume,
    kSettingBubbleSymbols,
    // The daily results and the statistics of each difficulty, in PlayRecord's order.
    kSettingDailyDayEasy,
    kSettingDailyTimeEasy,
    kSettingDailyLastWonEasy,
    kSettingDailyStreakEasy,
    kSettingDailyLongestEasy,
    kSettingStatsWonEasy,
    kSettingStatsLostEasy,
    kSettingStatsAbandonedEasy,
    kSettingStatsDroppedEasy,
    kSettingStatsBurstEasy,
    kSettingStatsStarsEasy,
    kSettingStatsSecondsEasy,
    kSettingStatsFastestEasy,
    kSettingStatsWinRunEasy,
    kSettingStatsLongestWinRunEasy,
    kSettingDailyDayMedium,
    kSettingDailyTimeMedium,
    kSettingDailyLastWonMedium,
    kSettingDailyStreakMedium,
    kSettingDailyLongestMedium,
    kSettingStatsWonMedium,
    kSettingStatsLostMedium,
    kSettingStatsAbandonedMedium,
    kSettingStatsDroppedMedium,
    kSettingStatsBurstMedium,
    kSettingStatsStarsMedium,
    kSettingStatsSecondsMedium,
    kSettingStatsFastestMedium,
    kSettingStatsWinRunMedium,
    kSettingStatsLongestWinRunMedium,
    kSettingDailyDayHard,
    kSettingDailyTimeHard,
    kSettingDailyLastWonHard,
    kSettingDailyStreakHard,
    kSettingDailyLongestHard,
    kSettingStatsWonHard,
    kSettingStatsLostHard,
    kSettingStatsAbandonedHard,
    kSettingStatsDroppedHard,
    kSettingStatsBurstHard,
    kSettingStatsStarsHard,
    kSettingStatsSecondsHard,
    kSettingStatsFastestHard,
    kSettingStatsWinRunHard,
    kSettingStatsLongestWinRunHard,
    kSettingWindowed,
    kSettingWindowX,
    kSettingWindowY,
    kSettingWindowWidth,
    kSettingWindowHeight,
    kSettingDisplayRefresh,
    kSettingLanguage,
    kSettingLandingPreview,
    kSettingCount,
    kSettingFirstWindowOption = kSettingWindowed
};

// Where a setting lives in the store and in its record, and what it reads as when it is missing.
struct SettingKey
{
    SettingId id; // its own row in kSettingKeys
    const char* key; // absolute path; an array's key holds "%1" for the entry number, from 1
    int32_t* field; // the field, or an array's first entry
    unsigned count; // 1 for a single field, else the array's length
    int32_t def; // what a missing or unreadable value reads as
    int32_t min, max; // a value read outside these reads as def
    bool checked_on_write; // a value set outside min..max stores def
};

// The key, field and default of every setting, one row for each SettingId in its order.
extern const SettingKey kSettingKeys[kSettingCount];

// Loads a setting (every entry of an array) from the store into its field; see SettingKey for what
// reads as its default.
void SettingLoad(SettingId id);
// Stores value in entry index of a setting (0 for a single field) and writes it to the store (not
// flushed); throws the array SettingSet's GUID string, storing nothing, when index is past its entries.
void SettingWrite(SettingId id, unsigned index, int value);

// Returns the player_difficulty setting.
int config_get_player_difficulty();
// Sets the player_difficulty setting and writes it to the store.
void config_set_player_difficulty(int value);

// Returns the music_control setting.
int config_get_music_control();
// Sets the music_control setting and writes it to the store.
void config_set_music_control(int value);

// Returns the has_run_tutorial setting.
int config_get_has_run_tutorial();
// Sets the has_run_tutorial setting and writes it to the store.
void config_set_has_run_tutorial(int value);

// Returns the control_speed setting.
int config_get_control_speed();
// Sets the control_speed setting and writes it to the store.
void config_set_control_speed(int value);

// Returns the control_direction setting.
int config_get_control_direction();
// Sets the control_direction setting and writes it to the store.
void config_set_control_direction(int value);

// Returns the control_fire setting.
int config_get_control_fire();
// Sets the control_fire setting and writes it to the store.
void config_set_control_fire(int value);

// Returns the control_left setting.
int config_get_control_left();
// Sets the control_left setting and writes it to the store.
void config_set_control_left(int value);

// Returns the control_right setting.
int config_get_control_right();
// Sets the control_right setting and writes it to the store.
void config_set_control_right(int value);

// Returns the current_stage_easy setting.
int config_get_current_stage_easy();
// Sets the current_stage_easy setting and writes it to the store.
void config_set_current_stage_easy(int value);

// Returns the current_stage_medium setting.
int config_get_current_stage_medium();
// Sets the current_stage_medium setting and writes it to the store.
void config_set_current_stage_medium(int value);

// Returns the current_stage_hard setting.
int config_get_current_stage_hard();
// Sets the current_stage_hard setting and writes it to the store.
void config_set_current_stage_hard(int value);

// Returns the max_level_easy setting.
int config_get_max_level_easy();
// Sets the max_level_easy setting and writes it to the store.
void config_set_max_level_easy(int value);

// Returns the max_level_medium setting.
int config_get_max_level_medium();
// Sets the max_level_medium setting and writes it to the store.
void config_set_max_level_medium(int value);

// Returns the max_level_hard setting.
int config_get_max_level_hard();
// Sets the max_level_hard setting and writes it to the store.
void config_set_max_level_hard(int value);

// Returns the eula_version setting.
int config_get_eula_version();
// Sets the eula_version setting and writes it to the store.
void config_set_eula_version(int value);

// Returns the display_index setting.
int config_get_display_index();
// Sets the display_index setting and writes it to the store.
void config_set_display_index(int value);

// Returns the display_client_top setting.
int config_get_display_client_top();
// Sets the display_client_top setting and writes it to the store.
void config_set_display_client_top(int value);

// Returns the display_client_left setting.
int config_get_display_client_left();
// Sets the display_client_left setting and writes it to the store.
void config_set_display_client_left(int value);

// Returns the display_client_width setting.
int config_get_display_client_width();
// Sets the display_client_width setting and writes it to the store.
void config_set_display_client_width(int value);

// Returns the display_client_height setting.
int config_get_display_client_height();
// Sets the display_client_height setting and writes it to the store.
void config_set_display_client_height(int value);

// Returns the display_game_width setting.
int config_get_display_game_width();
// Sets the display_game_width setting and writes it to the store.
void config_set_display_game_width(int value);

// Returns the display_game_height setting.
int config_get_display_game_height();
// Sets the display_game_height setting and writes it to the store.
void config_set_display_game_height(int value);

// Returns the display_game_depth setting.
int config_get_display_game_depth();
// Sets the display_game_depth setting and writes it to the store.
void config_set_display_game_depth(int value);

// Sound volumes and bubble symbols. A stored value outside its range, or not a number, reads as its default.
const int kDefaultMusicVolume = 100;
const int kDefaultEffectsVolume = 100;
const int kDefaultBubbleSymbols = 0;

// Returns the music volume in percent (0..100).
int config_get_music_volume();
// Sets the music volume in percent and writes it to the store.
void config_set_music_volume(int value);

// Returns the effects volume in percent (0..100).
int config_get_effects_volume();
// Sets the effects volume in percent and writes it to the store.
void config_set_effects_volume(int value);

// Returns the bubble symbols setting: 0 Off, 1 On.
int config_get_bubble_symbols();
// Sets the bubble symbols setting and writes it to the store.
void config_set_bubble_symbols(int value);

// The language choice, stored under /Options/: 0 follows the desktop, 1..kLanguageChoiceMax a language.
const int kLanguageChoiceMax = 9;
// Returns the language choice (0..kLanguageChoiceMax).
int config_get_language();
// Sets the language choice and writes it to the store.
void config_set_language(int value);

// The landing preview, stored under /Options/: 0 Off (the default, play as it always was), 1 On.
const int kDefaultLandingPreview = 0;
// Returns the landing preview setting: 0 Off, 1 On.
int config_get_landing_preview();
// Sets the landing preview setting and writes it to the store.
void config_set_landing_preview(int value);

// Returns the selected level of the easy stage (stage below 4).
int config_get_current_level_easy(unsigned stage);
// Sets the selected level of the easy stage and writes it to the store; throws for a stage above 3.
void config_set_current_level_easy(unsigned stage, int level);

// Returns the selected level of the medium stage (stage below 4).
int config_get_current_level_medium(unsigned stage);
// Sets the selected level of the medium stage and writes it to the store; throws for a stage above 3.
void config_set_current_level_medium(unsigned stage, int level);

// Returns the selected level of the hard stage (stage below 4).
int config_get_current_level_hard(unsigned stage);
// Sets the selected level of the hard stage and writes it to the store; throws for a stage above 3.
void config_set_current_level_hard(unsigned stage, int level);

// Returns the easy best-time array (40 entries, stage * 10 + level) for reading.
int* config_array_get_high_scores_easy();
// Sets the easy best time of a level and writes it to the store; throws for an index above 39.
void config_set_high_scores_easy(unsigned index, int seconds);

// Returns the medium best-time array (40 entries, stage * 10 + level) for reading.
int* config_array_get_high_scores_medium();
// Sets the medium best time of a level and writes it to the store; throws for an index above 39.
void config_set_high_scores_medium(unsigned index, int seconds);

// Returns the hard best-time array (40 entries, stage * 10 + level) for reading.
int* config_array_get_high_scores_hard();
// Sets the hard best time of a level and writes it to the store; throws for an index above 39.
void config_set_high_scores_hard(unsigned index, int seconds);

// Window options (group /Options/): a window in place of full screen, and where that window stood.
// Kept apart from the record above; every value read is checked, and an odd one gives its default.

// The window options as loaded and set.
struct WindowOptions
{
    int32_t windowed; // 0 full screen (the default), 1 a window
    int32_t window_x; // the window's place on the desktop; kept only with a size
    int32_t window_y;
    int32_t window_width; // the window's inner size; 0 = not chosen yet (the game picks one)
    int32_t window_height;
    int32_t display_refresh; // refresh rate in Hz of the chosen full-screen mode; 0 = any
};

// The window options; all zero until config_init fills them.
extern WindowOptions gWindowOptions;

// The smallest and largest window the game keeps: the smallest full-screen mode it accepts, and a
// bound far beyond any desktop.
const int32_t kWindowMinWidth = 640;
const int32_t kWindowMinHeight = 480;
const int32_t kWindowMaxSide = 16384;

// Loads the window options from the store, with safe defaults for missing or odd values; config_init calls
// it.
void config_init_window_options();

// 1 for a window, 0 for full screen.
int config_get_windowed();
// Stores the window choice (anything but 1 is full screen) and writes it to the store.
void config_set_windowed(int value);
// The remembered window place and inner size; width and height 0 when none is remembered.
void config_get_window_rect(int* x, int* y, int* width, int* height);
// Remembers the window's place and inner size; a size outside the kept range forgets them.
void config_set_window_rect(int x, int y, int width, int height);
// The refresh rate in Hz chosen with the full-screen mode; 0 = any.
int config_get_display_refresh();
// Stores the refresh rate chosen with the full-screen mode (outside 0..1000 stores 0).
void config_set_display_refresh(int value);

// Daily results and statistics (groups /Daily/ and /Stats/), one PlayRecord per difficulty. Every value
// is a count, a day or a time: one below zero reads as 0.

// The play records of Easy, Medium and Hard; all zero until config_init fills them.
extern PlayRecord gPlayRecords[3];

// The record of a difficulty (0..2), or null for any other.
const PlayRecord* config_get_play_record(int difficulty);
// Stores the record of a difficulty (0..2; others store nothing), writing only the values that changed
// to the store (not flushed).
void config_set_play_record(int difficulty, const PlayRecord& record);
