#include "GameWatchRun.h"

#include "Game.h"
#include "GameDisplay.h"
#include "GameLevelWonMenu.h"
#include "GameLogic.h"
#include "GameRecordings.h"
#include "KestrelEngine.h"
#include "KestrelScreen.h"
#include "LevelRecording.h"
#include "util/Random.h"

#include <memory>

void GameWatchEventHandler(void* data, unsigned code, void* payload)
{
    (void)payload;
    WatchInput& input = *(WatchInput*)data;
    switch (code)
    {
    case kEventQuit:
        input.leave = true;
        Kestrel_PropogateQuit();
        break;
    case kEventKeyDown:
    case kEventMouseDown:
        input.pressed = true;
        break;
    // On the release of a press seen here: the key that asked for the run is still going up when it
    // starts, and the one that leaves is up again when the carousel is back.
    case kEventKeyUp:
    case kEventMouseUp:
        input.leave = input.leave || input.pressed;
        break;
    }
}

// Plays a won run on screen at its own pace; true when it was watched to its end.
static bool WatchRun(const LevelRecording& recording, const GameConfig& config, GameConfig& shown)
{
    std::unique_ptr<GameState> holder(new GameState());
    GameState& state = *holder;
    CRandom random;
    CLevelPlayback playback;
    playback.Start(recording, state, random);
    shown = LevelRecordingConfig(recording);
    shown.high_scores = config.high_scores;
    shown.max_level = config.max_level;
    GameDisplayInitState(state, random, shown);

    WatchInput input {};
    double behind = 0; // seconds of the wall clock the playback has still to catch up
    KestrelEngine_RunScreen(
        GameWatchEventHandler, &input, KestrelScreenOrder::kEventsFirst,
        [&] { return input.leave || playback.Failed() || playback.Finished(); },
        [&](double seconds)
        {
            // The recorded steps at the pace they were played: as many as the time since the last frame.
            behind += seconds;
            while (!playback.Finished() && !playback.Failed())
            {
                const double next = playback.NextFrameTime();
                if (next > behind)
                    break;
                behind -= next;
                playback.Step(state, random);
            }
        },
        [&] { GameDisplayDrawFrame(state); });
    const bool won = !input.leave && !playback.Failed() && state.state == kLevelWon;
    GameLogicFreeState(state);
    GameDisplayFreeState(state);
    shown.level_time = uint32_t(state.elapsed_time > 0 ? state.elapsed_time : 0);
    return won && !Kestrel_WantsQuit();
}

bool GameWatchBestRun(const GameConfig& config, unsigned level)
{
    std::unique_ptr<LevelRecording> recording(new LevelRecording());
    if (!GameRecordings_Load(
            GameRecordings_BestRunPath(unsigned(config.difficulty), config.stage, level), *recording)
        || recording->outcome != kRecordingWon || recording->daily || recording->difficulty != config.difficulty
        || recording->stage != config.stage || recording->level != level)
        return false;
    GameConfig shown;
    if (WatchRun(*recording, config, shown))
        GameRunLevelWonMenu(shown);
    return true;
}

bool GameWatchDailyBestRun(const GameConfig& config, int32_t day)
{
    std::unique_ptr<LevelRecording> recording(new LevelRecording());
    if (!GameRecordings_Load(GameRecordings_DailyBestRunPath(unsigned(config.difficulty), day), *recording)
        || recording->outcome != kRecordingWon || !recording->daily || recording->daily_day != day
        || recording->difficulty != config.difficulty)
        return false;
    GameConfig shown;
    WatchRun(*recording, config, shown);
    return true;
}
