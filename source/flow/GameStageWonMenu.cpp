// The stage-won fireworks.
#include "GameStageWonMenu.h"

#include "Game.h"
#include "KestrelEngine.h"
#include "KestrelScreen.h"
#include "WonScreenInput.h"
#include "util/Random.h"

#include <memory>

namespace StageWonMenu
{
void MenuEventHandler(void* data, unsigned code, void* payload)
{
    // Only raises the flag; the screen's loop asks for it through the lambda in
    // GameRunStageWonMenu. `data` must be the WonStageMenuState given there.
    if (WonScreenEndsOn(code, payload))
        static_cast<WonStageMenuState*>(data)->done = true;
}
}

void StageWonDrawFrame(WonStageMenuState& state)
{
    CScreenSize size = KestrelEngine_GetSize();
    int s = size.width < size.height ? size.width : size.height;
    kgl_ProjectionPushMatrix();
    kgl_ProjectionTranslate(size.width / 2, size.height / 2);
    // From here on the origin is the centre and one unit is half the shorter side. At 1920x1080
    // that is 540 pixels, so the stage picture, 0.7 by 0.35, covers 378 by 189.
    kgl_ProjectionScale(s * 0.5);
    kgl_clear_screen();

    if (state.stage_opacity > 0)
    {
        kgl_color(1, 1, 1, state.stage_opacity);
        kgl_draw_textured_quad(state.stage_texture, -0.35, 0.1, 0.35, 0.45, 1, 1, 0, 0);
    }
    if (state.completed_opacity > 0)
    {
        kgl_color(1, 1, 1, state.completed_opacity);
        kgl_draw_textured_quad(state.completed_texture, -0.3418, -0.075, 0.3418, 0.05, 1, 1, 0, 0);
    }
    for (unsigned i = 0; i < state.spark_count; ++i)
    {
        const WonStageMenuState::Spark& spark = state.sparks[i];
        const Texture* texture;
        // A spark without a colour is a white star at half strength. Both kinds fade out as age
        // nears 1: at 0.5 a bubble has opacity 0.5 and a star 0.25.
        if (spark.color)
        {
            kgl_color(spark.color[0], spark.color[1], spark.color[2], 1 - spark.age);
            texture = state.bubble_texture;
        }
        else
        {
            kgl_color(1, 1, 1, (1 - spark.age) * 0.5);
            texture = state.star_texture;
        }
        double x = spark.physics.x;
        double y = spark.physics.y;
        kgl_draw_textured_quad(texture, x - 0.005, y - 0.005, x + 0.005, y + 0.005, 1, 1, 0, 0);
    }
    // Pairs with the push above; without it the scaling would pile up from frame to frame.
    kgl_ProjectionPopMatrix();
}

void StageWonLoadImages(WonStageMenuState& state, uint32_t stage)
{
    KestrelEngine_LoadPicture(state.bubble_bitmap, state.bubble_texture, "bubble");
    KestrelEngine_LoadPicture(state.star_bitmap, state.star_texture, "star");
    // The first card of the sheet is the tutorial's, so stage 0 is cut at x = 256 and stage 3 at x
    // = 1024.
    KestrelEngine_LoadPicture(
        state.stage_bitmap, state.stage_texture, "stages", 256 * (stage + 1), 0, 256, 128);
    KestrelEngine_LoadPicture(state.completed_bitmap, state.completed_texture, "text_completed");
}

void StageWonFreeImages(WonStageMenuState& state)
{
    KestrelEngine_FreePicture(state.bubble_bitmap, state.bubble_texture);
    KestrelEngine_FreePicture(state.star_bitmap, state.star_texture);
    KestrelEngine_FreePicture(state.stage_bitmap, state.stage_texture);
    KestrelEngine_FreePicture(state.completed_bitmap, state.completed_texture);
}

void GameRunStageWonMenu(GameConfig& config)
{
    CRandom random;
    // About 80 KiB of particles: kept off the stack of the session's loop.
    std::unique_ptr<WonStageMenuState> holder(new WonStageMenuState());
    // The parentheses in the allocation zero the struct, so the picture pointers start out null.
    WonStageMenuState& state = *holder;
    KestrelEngine_MouseHide();

    StageWonLoadImages(state, config.stage);

    // Needs a name: an unnamed temporary would be destroyed at once instead of lasting until the
    // function returns.
    const KestrelScreenAwake awake;
    KestrelEngine_RunScreen(
        StageWonMenu::MenuEventHandler, &state, KestrelScreenOrder::kStepFirst, [&] { return state.done; },
        [&](double seconds) { MenuAdvance(state, random, seconds); }, [&] { StageWonDrawFrame(state); });

    // Must wait until RunScreen has returned, since its draw step uses these textures.
    StageWonFreeImages(state);
    KestrelEngine_MouseShow();
}
