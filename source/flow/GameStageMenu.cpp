// The stage selection screen: the tutorial, four stages and the daily level on a turning carousel.
#include "GameStageMenu.h"

#include "DailyLevel.h"
#include "Game.h"
#include "GameCarousel.h"
#include "GameRecordings.h"
#include "GameWatchRun.h"
#include "KestrelConfiguration.h"
#include "KestrelEngine.h"
#include "KestrelScreen.h"
#include "KestrelUtilityText.h"
#include "Language.h"
#include "string/format.h"

#include <cmath>

static const unsigned kEntryCount = kStageMenuEntryCount;
// The cards of the stages sprite: the tutorial and the four stages.
static const unsigned kSpriteCards = 5;

std::string StageMenuDailyText(uint32_t best_today, uint32_t streak)
{
    const std::string day = streak == 1 ? std::string(Translate("Streak: 1 day"))
                                        : Format(Translate("Streak: %1 days"), streak);
    if (best_today == 0)
        return Format(Translate("Not won yet today - %1"), day);
    // The time is in seconds, split into minutes, tens and units: 125 gives 125 / 60 = 2, 12 % 6 =
    // 0 and 125 % 10 = 5, so "2:05".
    return Format(
        Translate("Won today in %1:%2%3 - %4"), best_today / 60, (best_today / 10) % 6, best_today % 10, day);
}

// The stage counts from 0 and has ten levels. For stage 2, a max_level of 15 is below 20 and gives
// "Complete Stage 2 First", which names the stage before it as the player counts; 23 gives 3 of
// 10, and 30 or more gives all completed.
std::string StageMenuProgressText(unsigned stage, unsigned max_level)
{
    if (max_level < 10 * stage)
        return Format(Translate("Complete Stage %1 First"), stage);
    if (max_level >= 10 * stage + 10)
        return Translate("Completed All Levels");
    return Format(Translate("Completed %1 of 10 Levels"), max_level - 10 * stage);
}

namespace StageMenu
{
// The watch button sees each event first, and one it takes does not reach the carousel. The data
// pointer must be the StageMenuState given to KestrelEngine_RunScreen.
void MenuEventHandler(void* data, unsigned code, void* payload)
{
    StageMenuState& state = *(StageMenuState*)data;
    if (!Carousel::HandleWatchEvent(state.watch_button, state.watch_requested, code, payload))
        Carousel::HandleEvent(state, code, payload);
}
}

namespace
{
// The tutorial, four stages and the daily level a quarter turn apart, three quarters of a second a step;
// the tutorial and the daily level are always open, a stage once its first level is unlocked.
struct StageCarousel
{
    // Without the leading :: the name would mean the member being declared.
    static constexpr unsigned kEntryCount = ::kEntryCount;
    static double Advance(double s) { return s / 0.75; }
    static double Turn(uint32_t entry) { return entry * 0.25; }
    static bool ContinueEnabled(const StageMenuState& state)
    {
        // Card 3 is stage 2 and opens at max_level 20. The test for entry 0 must come first, since
        // 0 - 1 would wrap round in unsigned arithmetic.
        return state.current == 0 || state.current == kStageMenuDailyEntry
            || (state.current - 1) * 10 <= state.max_level;
    }
};
}

static void DrawMenu(StageMenuState& state)
{
    const CScreenSize size = KestrelEngine_GetSize();
    // Everything is sized by the shorter side, in a centred square: at 1920 by 1080, m is 1080, cx
    // is 960, y0 is 0 and u is 54.
    const int m = size.width < size.height ? size.width : size.height;
    const int cx = size.width / 2;
    const int cy = size.height / 2;
    const int y0 = (size.height - m) / 2;
    const int u = m / 20;

    kgl_clear_screen();

    Carousel::DrawLineAndButtons(state, state.text_textures, cx, y0, u);
    if (state.watch_button.enabled)
        DrawButton(state.watch_texture, state.watch_button, true);

    const double M = m;
    for (unsigned j = 0; j < kEntryCount; ++j)
    {
        // Neighbouring cards stand 0.25 * 0.7 = 0.175 of a full turn apart. With the tutorial in
        // front, card 4 is at 0.7 and still drawn in full, while the daily card at 0.875 has far
        // above 1 and is skipped.
        const double turns = (0.25 * j - state.rotation) * 0.7;
        // Beyond 0.7 of a turn a card would come round to the front again: it fades into the dark
        // behind, gone by 0.85.
        const double far = std::fabs(turns) > 0.7 ? (std::fabs(turns) - 0.7) / 0.15 : 0;
        if (far >= 1)
            continue;
        const double angle = turns * 2 * M_PI;
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        // The scale for depth: 1 for the card in front (c = 1), down to 0.52 for one right at the
        // back (c = -1).
        const double k = 0.24 * c + 0.76;
        const double width = 0.35 * k * M;
        const double x = cx + s * (k + 0.2) * 0.35 * M;
        // The front card's centre is at cy - 0.175 * M, and one right at the back at cy + 0.305 *
        // M.
        const double y = cy + 0.125 * M - 0.25 * (k + 0.2) * M * c;
        double g = 0.5;
        if (j == state.current)
            g = 0.5 + 0.5 * (1 - state.transition);
        // Added and not assigned, so that when current and target are the same card the two parts
        // sum to full brightness. During a turn the old card dims from 1 to 0.5 while the new one
        // rises from 0.5 to 1.
        if (j == state.target)
            g += 0.5 * state.transition;
        if (far > 0)
            g *= 1 - far;
        kgl_color(g, g, g);
        // The height is half the width, matching the 256 by 128 cards of the sprite.
        kgl_draw_textured_quad(
            state.stage_textures[j], x - width / 2, y - width / 4, x + width / 2, y + width / 4, 1, 1, 0, 0);
    }
}

bool GameRunStageMenu(GameConfig& config)
{
    StageMenuState state {};
    state.current = config.has_run_tutorial ? config.stage + 1 : 0;
    // Keeps a stage number past the last one from landing on the daily card, which only play_daily
    // below may choose.
    if (state.current >= kStageMenuDailyEntry)
        state.current = kStageMenuDailyEntry - 1;
    // Back from the daily level, its card is still in front.
    if (config.play_daily)
        state.current = kStageMenuDailyEntry;
    state.max_level = config.max_level;

    CarouselLoadButtons(state);

    state.stage_sprite = new CSprite("stages", kSpriteCards, 1, 256, 128);
    // Card f shows stage f - 1, and this is the opposite of the test in ContinueEnabled, so the
    // grey cards are those that cannot be entered. It must be done before the textures are made
    // from these bitmaps.
    for (unsigned f = 1; f < kSpriteCards; ++f)
        if (state.max_level < (f - 1) * 10)
            KestrelEngine_MakeBitmapMonochrome(state.stage_sprite->Get(f, 0));
    KestrelEngine_CreateTextures(state.stage_sprite, true, state.stage_textures, kSpriteCards);

    // Today's date on the calendar leaf, and today's result below.
    const int32_t today = DailyToday();
    state.daily_bitmap
        = LoadBitmapResourceWithText("daily", DailyDateText(today).c_str(), 0.555, 0.585, 0.4, 0.3, 17);
    state.stage_textures[kStageMenuDailyEntry] = KestrelEngine_CreateTexture(state.daily_bitmap, true);
    if (const PlayRecord* record = config_get_play_record(config.difficulty))
    {
        state.text_bitmaps[kStageMenuDailyEntry] = CreateTextBitmap(
            StageMenuDailyText(DailyBestTime(*record, today), DailyCurrentStreak(*record, today)).c_str(),
            512, 32);
        // Both are needed: a win can be on record without its run, since saving the run may have
        // failed.
        state.daily_best_run = DailyBestTime(*record, today) != 0
            && GameRecordings_HasDailyBestRun(unsigned(config.difficulty), today);
    }
    if (state.daily_best_run)
    {
        state.watch_bitmap = CreateButtonBitmap(Translate("Watch best run"));
        state.watch_texture = KestrelEngine_CreateTexture(state.watch_bitmap, true);
    }
    state.text_textures[kStageMenuDailyEntry]
        = KestrelEngine_CreateTexture(state.text_bitmaps[kStageMenuDailyEntry], false);

    // Here i is the stage counted from 0, and its card is i + 1.
    for (unsigned i = 0; i < 4; ++i)
    {
        state.text_bitmaps[i + 1]
            = CreateTextBitmap(StageMenuProgressText(i, state.max_level).c_str(), 512, 32);
        state.text_textures[i + 1] = KestrelEngine_CreateTexture(state.text_bitmaps[i + 1], false);
    }

    Carousel::LayoutButtons(state);
    Carousel::LayoutWatchButton(state.watch_button);
    state.target = state.current;
    // Starts at the current card's own angle, so the carousel does not turn when the screen opens.
    state.rotation = StageCarousel::Turn(state.current);
    KestrelEngine_RunScreen(
        StageMenu::MenuEventHandler, &state, KestrelScreenOrder::kStepFirst, [&] { return state.done; },
        [&](double seconds)
        {
            Carousel::StepMenu<StageCarousel>(state, seconds);
            Carousel::LayoutWatchButton(state.watch_button);
            // The button's enabled flag is still the one set at the end of the step before, so the
            // request is judged by the button as it was last drawn.
            if (state.watch_requested && state.watch_button.enabled)
            {
                state.watch_button.pressed = false;
                GameWatchDailyBestRun(config, today);
            }
            // Dropped even when the button was disabled, so an old request cannot start the run
            // once the daily card arrives.
            state.watch_requested = false;
            // The button works only while the daily card rests in front, not during a turn to or
            // from it.
            state.watch_button.enabled = state.current == state.target && state.current == kStageMenuDailyEntry
                && state.daily_best_run && state.watch_texture;
        },
        [&] { DrawMenu(state); });
    KestrelEngine_FreePicture(state.watch_bitmap, state.watch_texture);

    CarouselFreeButtons(state);
    // Only the cards cut from the sprite are freed here; the daily card has a bitmap of its own
    // and is freed with it on the next line.
    KestrelEngine_FreeTextures(state.stage_textures, kSpriteCards);
    KestrelEngine_FreePicture(state.daily_bitmap, state.stage_textures[kStageMenuDailyEntry]);
    delete state.stage_sprite;
    for (unsigned i = 0; i < kEntryCount; ++i)
        KestrelEngine_FreePicture(state.text_bitmaps[i], state.text_textures[i]);

    // Written for Abort too, so the entry last in front is remembered. The daily level leaves the
    // stage as it was.
    config.play_daily = state.current == kStageMenuDailyEntry;
    if (config.play_daily)
        config.play_tutorial = false;
    else if (state.current == 0)
    {
        config.stage = 0;
        config.play_tutorial = true;
    }
    else
    {
        // Undoes the + 1 made on entry: card 3 is stored as stage 2, and comes back as card 3 once
        // has_run_tutorial is set.
        config.stage = state.current - 1;
        config.play_tutorial = false;
    }
    return state.result;
}
