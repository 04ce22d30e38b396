// The game session: stage and level loops, progress, and the input of a level in play.
#include "Game.h"

#include "DailyLevel.h"
#include "GameDisplay.h"
#include "GameLevelMenu.h"
#include "GameLevelWonMenu.h"
#include "GameLogic.h"
#include "GameLossPlate.h"
#include "GamePausedMenu.h"
#include "GameRecordings.h"
#include "GameStageMenu.h"
#include "GameStageWonMenu.h"
#include "GameTutorial.h"
#include "KestrelConfiguration.h"
#include "KestrelEngine.h"
#include "KestrelMacSound.h"
#include "KestrelScreen.h"
#include "LevelPreview.h"
#include "PlayStatistics.h"
#include "Settings.h"
#include "ui/Geometry.h"
#include "util/Random.h"

#include <chrono>
#include <cstdlib>
#include <memory>

GameSessionScreens gGameSessionScreens = {
    GameRunStageMenu,
    GameRunTutorial,
    GameRunLevelMenu,
    GamePlayLevel,
    GameRunLevelWonMenu,
    GameRunStageWonMenu,
};

// Whole seconds, truncated and saturated to the range of the stored times.
static uint32_t SecondsFromTime(double seconds)
{
    if (!(seconds > 0))
        return 0;
    if (seconds >= 4294967295.0)
        return 4294967295u;
    return (uint32_t)seconds;
}

// The pause menu's Restart ends the level as Abort does and asks for the same board again.
static bool sRestartRequested = false;

namespace
{
// The recording of the level in play, written as it is played so that an interrupted level can be
// continued: flushed about every second of play and at every pause.
struct LevelInPlay
{
    GameState* state;
    CLandingPreview* preview = nullptr; // while the landing preview is on
    CLevelRecorder recorder;
    CRecordingFileWriter writer;
    double since_flush = 0;

    void Flush()
    {
        recorder.Flush(*state);
        const std::vector<uint8_t>& bytes = recorder.Bytes();
        writer.QueueBytes(std::vector<uint8_t>(bytes.begin() + long(recorder.PendingOffset()), bytes.end()));
        recorder.MarkWritten();
        since_flush = 0;
    }
};
LevelInPlay* sLevelInPlay = nullptr;
} // namespace

const LandingPrediction* GameLevelLandingMark()
{
    if (!sLevelInPlay || !sLevelInPlay->preview)
        return nullptr;
    return sLevelInPlay->preview->Mark(*sLevelInPlay->state);
}

static void PauseLevel(GameState& state)
{
    // What was played is on disk before the menu opens, and before Abort or a quit changes the state.
    if (sLevelInPlay && sLevelInPlay->state == &state)
        sLevelInPlay->Flush();
    KestrelSound_Stop();
    const int choice = GameRunPausedMenu(state.stars_remaining);
    if (choice != kPausedContinue)
    {
        state.state = kLevelQuit;
        sRestartRequested = choice == kPausedRestart;
    }
    KestrelSound_Start();
}

bool GameIsFireCharacter(int character)
{
    // Key buttons store key-down codes, where a letter is its upper-case character,
    // but an unshifted letter's character event is lower case.
    if (character >= 'a' && character <= 'z')
        character -= 'a' - 'A';
    return character == config_get_control_fire();
}

void GameEventHandler(void* data, unsigned code, void* payload)
{
    GameState& state = *(GameState*)data;
    switch (code)
    {
    case kEventMouseDelta:
        state.mouse_motion += ((const CVector*)payload)->x;
        break;
    case kEventMouseDown:
        state.fire_requested = true;
        break;
    case kEventChar:
        if (GameIsFireCharacter(*(const int*)payload))
            state.fire_requested = true;
        break;
    case kEventKeyDown:
    {
        int key = *(const int*)payload;
        if (key == config_get_control_left())
            state.left_held = true;
        if (key == config_get_control_right())
            state.right_held = true;
        // Shift, Control, Alt, the lock and Windows keys and the keypad's keys send no character of their
        // own code, so the drop key is taken on its press as well.
        if (key == config_get_control_fire())
            state.fire_requested = true;
        break;
    }
    case kEventKeyUp:
    {
        int key = *(const int*)payload;
        if (key == config_get_control_left())
            state.left_held = false;
        if (key == config_get_control_right())
            state.right_held = false;
        // Escape pauses on its release, so the key is up again when the menu opens.
        if (key == WXK_ESCAPE)
            PauseLevel(state);
        break;
    }
    case kEventQuit:
        PauseLevel(state);
        break;
    case kEventActivate:
        // Back from elsewhere: play waits for the player, and nothing held or asked before leaving
        // carries over.
        state.left_held = state.right_held = false;
        state.fire_requested = false;
        state.mouse_motion = 0;
        PauseLevel(state);
        break;
    }
}

// A bar across the middle of the screen, filled to `part` (0 to 1).
static void DrawRebuildProgress(double part)
{
    const CScreenSize size = KestrelEngine_GetSize();
    const double m = size.width < size.height ? size.width : size.height;
    const double x0 = size.width / 2.0 - 0.3 * m, x1 = size.width / 2.0 + 0.3 * m, y = size.height / 2.0;
    KestrelEngine_BeginFrame();
    kgl_clear_screen();
    kgl_color(0.25, 0.25, 0.4);
    kgl_draw_line(x0, y, x1, y, 0.03 * m);
    kgl_color(1, 0.75, 0.25);
    kgl_draw_line(x0, y, x0 + (x1 - x0) * part, y, 0.02 * m);
    KestrelEngine_EndFrame();
}

// Builds the level of an interrupted recording by replaying it, recording every step again; a
// rebuild that takes more than a moment shows how far it has come.
static void RebuildLevel(const LevelRecording& recording, LevelInPlay& playing, CRandom& random)
{
    typedef std::chrono::steady_clock Clock;
    const Clock::time_point start = Clock::now();
    Clock::time_point shown = start;
    GameState& state = *playing.state;
    LevelRecordingRandom(recording, random);
    playing.recorder.Begin(LevelRecordingConfig(recording), random);
    CLevelPlayback playback;
    playback.Start(recording, state, random);
    for (const RecordedFrame& frame : recording.frames)
        for (uint32_t i = 0; i < frame.count && !playback.Failed(); i++)
        {
            playing.recorder.AddStep(frame.frame_time, frame.mouse_motion, frame.input);
            playback.Step(state, random);
            state.play_bounce = state.play_fire = state.play_pop = state.play_star = false;
            if ((playback.Frame() & 255) == 0)
            {
                const Clock::time_point now = Clock::now();
                if (now - start > std::chrono::milliseconds(250)
                    && now - shown > std::chrono::milliseconds(40))
                {
                    DrawRebuildProgress(double(playback.Frame()) / double(recording.frame_count));
                    shown = now;
                }
            }
        }
}

// For the end-to-end tests only, and off unless ORBVAULT_TEST_FREE_STARS_AFTER is set: every star
// of a level comes free that many seconds into it, so that a script can win a level without playing
// it. A level won that way does not replay from its recording.
static double TestFreeStarsAfter()
{
    const char* value = std::getenv("ORBVAULT_TEST_FREE_STARS_AFTER");
    if (!value || !*value)
        return -1;
    char* end = nullptr;
    const double seconds = std::strtod(value, &end);
    return *end == 0 && seconds >= 0 && seconds < 1e6 ? seconds : -1;
}

static void FreeEveryStar(GameState& state)
{
    for (unsigned i = state.ball_count; i-- > 0;)
        if (state.balls[i]->has_star && state.balls[i]->fixed)
            DestroyBall(state, state.balls[i]);
}

uint32_t GamePlayLevel(GameConfig& config)
{
    const double freeStarsAfter = TestFreeStarsAfter();
    // The daily level comes from its own seed; every other level is new each time.
    CRandom random = config.level_seed != 0 ? CRandom(config.level_seed) : CRandom();
    // The board and its queue are a pure function of the generator's state and the config, so a copy
    // taken now deals the same level again.
    CRandom start = random;
    std::unique_ptr<LevelRecording> resume = GameRecordings_TakeResume(config);
    if (resume)
        LevelRecordingRandom(*resume, start);
    for (;;)
    {
        // The record holds storage for 4096 balls, too much for the stack; value-initialised, so
        // zero-filled.
        std::unique_ptr<GameState> holder(new GameState());
        GameState& state = *holder;
        random = start;
        sRestartRequested = false;
        LevelInPlay playing;
        playing.state = &state;

        if (resume)
        {
            config.speed = resume->speed;
            config.direction = resume->direction;
            RebuildLevel(*resume, playing, random);
        }
        else
        {
            playing.recorder.Begin(config, random);
            GameLogicInitState(state, random, config);
        }
        playing.recorder.Flush(state);
        playing.writer.OpenFile(GameRecordings_InterruptedPath(), playing.recorder.Bytes());
        playing.recorder.MarkWritten();
        sLevelInPlay = &playing;

        GameDisplayInitState(state, random, config);
        // Off, the level does no work for it at all.
        std::unique_ptr<CLandingPreview> preview;
        if (config_get_landing_preview() == 1)
            preview.reset(new CLandingPreview);
        playing.preview = preview.get();
        const KestrelScreenAwake awake;
        const uint32_t bubbles = state.bubbles_remaining;
        const uint32_t stars = state.stars_remaining;
        // A continued level is shown once and then paused, so the player sees where it stands.
        bool openPaused = resume != nullptr, drawn = false;
        resume.reset();
        KestrelEngine_RunScreen(
            GameEventHandler, &state, KestrelScreenOrder::kEventsFirst,
            [&]
            {
                if (openPaused && drawn)
                {
                    openPaused = false;
                    PauseLevel(state);
                }
                // Quit from outside the game (a signal) abandons the level as the pause menu's quit does.
                if (Kestrel_WantsQuit() && state.state < kLevelEnded)
                {
                    playing.Flush();
                    state.state = kLevelQuit;
                }
                return state.state >= kLevelEnded;
            },
            [&](double seconds)
            {
                if (openPaused)
                    return;
                playing.recorder.AddFrame(state, seconds);
                GameLogicRunLogic(state, random, seconds);
                if (preview)
                    preview->Advance(state, random, seconds);
                if (freeStarsAfter >= 0 && state.elapsed_time >= freeStarsAfter && state.stars_remaining > 0
                    && state.state == kLevelPlaying)
                    FreeEveryStar(state);
                playing.since_flush += seconds;
                if (playing.since_flush >= 1)
                    playing.Flush();
            },
            [&]
            {
                GameDisplayDrawFrame(state, preview ? preview->Mark(state) : nullptr);
                drawn = true;
            });
        if (state.state < kLevelEnded)
            playing.Flush();
        sLevelInPlay = nullptr;
        // A level left by closing the window, logging out or a signal stays on disk to be continued;
        // one that ended, or was abandoned from the pause menu, is over.
        const bool interrupted = Kestrel_WantsQuit() && state.state != kLevelWon && state.state != kLevelLost;
        if (!interrupted)
            playing.recorder.End(state,
                state.state == kLevelWon        ? kRecordingWon
                    : state.state == kLevelLost ? kRecordingLost
                                                : kRecordingAbandoned);
        playing.writer.FinishFile();
        if (!interrupted)
            GameRecordings_DiscardInterrupted();
        GameRecordings_SetWonRun(state.state == kLevelWon && playing.recorder.Ended()
                ? playing.recorder.Bytes()
                : std::vector<uint8_t>());

        // A loss says so before the carousel comes back; an abandoned level needs no word.
        bool again = state.state == kLevelQuit && sRestartRequested;
        if (state.state == kLevelLost && !Kestrel_WantsQuit())
            again = GameShowLossPlate(state);
        GameLogicFreeState(state);
        GameDisplayFreeState(state);

        config.level_time = SecondsFromTime(state.elapsed_time);
        config.level_dropped = bubbles > state.bubbles_remaining ? bubbles - state.bubbles_remaining : 0;
        config.level_stars = stars > state.stars_remaining ? stars - state.stars_remaining : 0;
        config.level_bursts = state.groups_burst;
        if (!again || Kestrel_WantsQuit())
            return state.state;
        // Another try ends this one as a loss or an abandon: it counts in the statistics as any level
        // not won, and never touches the best times.
        GameRecordResult(config.difficulty, state.state, config, 0);
        config_flush();
    }
}

void GameRecordResult(int difficulty, uint32_t result, const GameConfig& level, int32_t daily_day)
{
    const PlayRecord* stored = config_get_play_record(difficulty);
    if (!stored)
        return;
    // The record is a few kilobytes: too much for the stack of a screen.
    std::unique_ptr<PlayRecord> record(new PlayRecord(*stored));
    PlayStatisticsAddResult(
        *record, { result, level.level_time, level.level_dropped, level.level_bursts, level.level_stars });
    if (level.level_seed != 0 && result == kLevelWon)
        DailyRecordWin(*record, daily_day, level.level_time);
    config_set_play_record(difficulty, *record);
}

static uint32_t StoredDailyBest(int difficulty, int32_t day)
{
    const PlayRecord* record = config_get_play_record(difficulty);
    return record ? DailyBestTime(*record, day) : 0;
}

// Plays today's level, or the daily being continued; its result is saved before anything else can
// go wrong, and a run that betters the day's best time is kept as the day's best run.
static void PlayDailyLevel(const GameConfig& config, const GameSessionScreens& screens)
{
    // The day the level was made for counts, even when it is won after midnight.
    const LevelRecording* resume = GameRecordings_PendingResume();
    const int32_t day = resume && resume->daily ? resume->daily_day : DailyToday();
    GameConfig daily = DailyLevelConfig(day, config);
    const uint32_t before = StoredDailyBest(daily.difficulty, day);
    const uint32_t result = screens.play_level(daily);
    GameRecordResult(daily.difficulty, result, daily, day);
    // The result is on disk before the run is, which is the larger write: a run without its time
    // is never offered.
    config_flush();
    const uint32_t after = StoredDailyBest(daily.difficulty, day);
    if (result == kLevelWon && after != 0 && (before == 0 || after < before))
        GameRecordings_KeepDailyBestRun(unsigned(daily.difficulty), day);
    else
        GameRecordings_SetWonRun(std::vector<uint8_t>());
}

void GameRunGame()
{
    GameConfig config {};
    config.difficulty = config_get_player_difficulty();
    config.speed = config_get_control_speed();
    config.direction = config_get_control_direction();
    // A level being continued goes straight into play, at the difficulty it was played at.
    const LevelRecording* resume = GameRecordings_PendingResume();
    if (resume)
        config.difficulty = resume->difficulty;
    const unsigned difficulty = (unsigned)config.difficulty;

    KestrelEngine_EnterGameMode();

    // The music is loaded even when it is off, so that turning it on needs no other path.
    GameApplySoundVolumes();
    CMusicData* music = KestrelSound_LoadMIDResource("music");
    int music_control = config_get_music_control();
    if (music_control == 1)
        KestrelSound_PlayMusic(music, 0);
    else if (music_control == 2)
        KestrelSound_PlayMusic(music, kSoundLoop);

    KestrelSound_PlaySound(nullptr, kSoundStopGroup);
    KestrelSound_Start();
    // Decoded while the player picks a stage and a level, so that no frame of a level's start waits
    // for them; kept for the session's other levels and tries.
    GameDisplayPreparePictures();

    // A difficulty outside 0..2 has no settings: stage 0, nothing unlocked, no best times, and
    // every progress write below stores nothing.
    const DifficultySettings* progress = config_difficulty_settings(difficulty);
    if (progress)
    {
        config.stage = progress->get_current_stage();
        config.max_level = progress->get_max_level();
        config.high_scores = progress->get_high_scores();
    }
    config.has_run_tutorial = config_get_has_run_tutorial() != 0;
    if (config.stage > 3)
        config.stage = 3;
    // A daily being continued leaves the campaign's stage as it was.
    if (resume && resume->daily)
        config.play_daily = true;
    else if (resume)
        config.stage = resume->stage;

    // A scripted session may leave out the tutorial and the won screens.
    const GameSessionScreens& screens = gGameSessionScreens;
    while (config.stage <= 3 && !Kestrel_WantsQuit() && (resume || screens.stage_menu(config)))
    {
        config.has_run_tutorial = true;
        config_set_has_run_tutorial(1);

        if (config.play_daily)
        {
            PlayDailyLevel(config, screens);
            resume = nullptr;
            continue;
        }

        if (config.play_tutorial)
        {
            if (screens.tutorial)
                screens.tutorial();
            continue;
        }

        config_set_current_stage(difficulty, config.stage);
        config.level = progress ? progress->get_current_level(config.stage) : 0;
        if (config.level > 9)
            config.level = 9;
        if (resume)
            config.level = resume->level;

        while (config.level <= 9)
        {
            const bool resuming = resume != nullptr;
            resume = nullptr;
            if (!resuming && (Kestrel_WantsQuit() || !screens.level_menu(config)))
            {
                config_set_current_level(difficulty, config.stage, config.level);
                break;
            }
            config_set_current_level(difficulty, config.stage, config.level);
            const unsigned index = config.stage * 10 + config.level;

            const uint32_t result = screens.play_level(config);
            GameRecordResult(config.difficulty, result, config, 0);
            const bool won = result == kLevelWon;
            const unsigned next = index + 1;
            if (won)
            {
                const int32_t old = config.high_scores ? config.high_scores[index] : 0;
                if (progress && (!config.high_scores || old == 0 || (int32_t)config.level_time < old))
                {
                    progress->set_high_score(index, (int)config.level_time);
                    GameRecordings_KeepBestRun(difficulty, config.stage, config.level);
                }
                // The unlock is stored with the time, so that both are on disk before the won screen.
                if (progress && next > config.max_level)
                    progress->set_max_level(next);
            }
            // Whatever the level's end, what it changed is saved before anything else can go wrong.
            config_flush();

            if (won)
            {
                if (!Kestrel_WantsQuit() && screens.level_won)
                    screens.level_won(config);

                config.level += 1;
                if (next > config.max_level)
                    config.max_level = next;
            }
        }
        config_flush();

        if (config.level > 9)
        {
            if (!Kestrel_WantsQuit() && screens.stage_won)
                screens.stage_won(config);
            config.stage += 1;
            config_flush();
        }
    }

    // After the last stage this stores 4; the next session clamps it back to 3.
    if (config.stage <= 4)
        config_set_current_stage(difficulty, config.stage);
    config_flush();

    KestrelSound_Stop();
    KestrelSound_FreeMusic(music);
    GameDisplayReleasePictures();
    KestrelEngine_LeaveGameMode();
}
