// The game session: stage and level loops, progress, and the input of a level in play.
#include "Game.h"

#include "DailyLevel.h"
#include "GameDisplay.h"
#include "GameLevelMenu.h"
#include "GameLevelWonMenu.h"
#include "GameLogic.h"
#include "GameLossPlate.h"
#include "GamePausedMenu.h"
#include "GameStageMenu.h"
#include "GameStageWonMenu.h"
#include "GameTutorial.h"
#include "KestrelConfiguration.h"
#include "KestrelEngine.h"
#include "KestrelMacSound.h"
#include "KestrelScreen.h"
#include "PlayStatistics.h"
#include "Settings.h"
#include "ui/Geometry.h"
#include "util/Random.h"

#include <ctime>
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

static void PauseLevel(GameState& state)
{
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

uint32_t GamePlayLevel(GameConfig& config)
{
    // The daily level comes from its own seed; every other level is new each time.
    CRandom random = config.level_seed != 0 ? CRandom(config.level_seed) : CRandom();
    // The board and its queue are a pure function of the generator's state and the config, so a copy
    // taken now deals the same level again.
    const CRandom start = random;
    for (;;)
    {
        // The record holds storage for 4096 balls, too much for the stack; value-initialised, so
        // zero-filled.
        std::unique_ptr<GameState> holder(new GameState());
        GameState& state = *holder;
        random = start;
        sRestartRequested = false;

        GameLogicInitState(state, random, config);
        GameDisplayInitState(state, random, config);
        const KestrelScreenAwake awake;
        const uint32_t bubbles = state.bubbles_remaining;
        const uint32_t stars = state.stars_remaining;
        KestrelEngine_RunScreen(
            GameEventHandler, &state, KestrelScreenOrder::kEventsFirst,
            [&]
            {
                // Quit from outside the game (a signal) abandons the level as the pause menu's quit does.
                if (Kestrel_WantsQuit() && state.state < kLevelEnded)
                    state.state = kLevelQuit;
                return state.state >= kLevelEnded;
            },
            [&](double seconds) { GameLogicRunLogic(state, random, seconds); },
            [&] { GameDisplayDrawFrame(state); });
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

int32_t GameToday()
{
    return DailyDayFromTime(int64_t(std::time(nullptr)));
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

// Plays today's level; its result is saved before anything else can go wrong.
static void PlayDailyLevel(const GameConfig& config, const GameSessionScreens& screens)
{
    // The day the level was made for counts, even when it is won after midnight.
    const int32_t today = GameToday();
    GameConfig daily = DailyLevelConfig(today, config);
    const uint32_t result = screens.play_level(daily);
    GameRecordResult(daily.difficulty, result, daily, today);
    config_flush();
}

void GameRunGame()
{
    GameConfig config {};
    config.difficulty = config_get_player_difficulty();
    config.speed = config_get_control_speed();
    config.direction = config_get_control_direction();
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

    // A scripted session may leave out the tutorial and the won screens.
    const GameSessionScreens& screens = gGameSessionScreens;
    while (config.stage <= 3 && !Kestrel_WantsQuit() && screens.stage_menu(config))
    {
        config.has_run_tutorial = true;
        config_set_has_run_tutorial(1);

        if (config.play_daily)
        {
            PlayDailyLevel(config, screens);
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

        while (config.level <= 9)
        {
            if (Kestrel_WantsQuit() || !screens.level_menu(config))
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
                    progress->set_high_score(index, (int)config.level_time);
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
    KestrelEngine_LeaveGameMode();
}
