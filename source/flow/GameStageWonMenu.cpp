// The stage-won fireworks.
#include "GameStageWonMenu.h"

#include "Game.h"
#include "KestrelEngine.h"
#include "WonScreenInput.h"
#include "ui/Geometry.h"
#include "util/Random.h"

#include <memory>

const double kStageOpacity[10] = { 0, 0, 4, 0, 6, 1, 12, 1, 14, 0 };
const double kCompletedOpacity[10] = { 0, 0, 6, 0, 8, 1, 12, 1, 14, 0 };
const double kStageWonStep = 1.0 / 60;

namespace StageWonMenu
{
const double kFireworkColors[6][3] = {
    { 1, 0, 0 },
    { 0, 1, 0 },
    { 0, 0, 1 },
    { 1, 1, 0 },
    { 1, 0, 1 },
    { 0, 1, 1 },
};

void MenuEventHandler(void* data, unsigned code, void* payload)
{
    if (WonScreenEndsOn(code, payload))
        static_cast<WonStageMenuState*>(data)->done = true;
}
}

namespace
{
const unsigned kSparkLimit = WonStageMenuState::kMaxSparks;
const unsigned kRocketLimit = WonStageMenuState::kMaxRockets;
// Rockets go up until this time; afterwards the show ends with the last spark.
const double kLaunchEnd = 18;

// One step of a particle: x by twice the velocity, y by the old plus the new vertical velocity.
void MoveParticle(WonStageMenuState::Physics& p, double g)
{
    p.x += p.vx;
    p.y += p.vy;
    p.vy -= g;
    p.x += p.vx;
    p.y += p.vy;
}
}

void LaunchFirework(WonStageMenuState& state, CRandom& random, const WonStageMenuState::Physics& rocket,
    unsigned count, double speed, const double* color)
{
    double k = speed * 0.002;
    for (unsigned i = 0; i < count; ++i)
    {
        if (state.spark_count >= kSparkLimit)
            continue;
        WonStageMenuState::Spark& spark = state.sparks[state.spark_count++];
        spark.physics = rocket;
        spark.age = 0;
        spark.color = color;
        double a = random.GetFloat();
        double b = random.GetFloat();
        CVector d = CreateNormalizedVector(CVector { b - 0.5, a - 0.5 });
        double f = random.GetFloat() + 1;
        spark.physics.vx += f * k * d.x;
        spark.physics.vy += f * k * d.y;
    }
}

void MenuRunLogic(WonStageMenuState& state, CRandom& random, double dt)
{
    state.time += dt;
    state.launch_timer -= dt;
    double g = 0.005 * dt;

    for (unsigned i = 0; i < state.rocket_count; ++i)
    {
        WonStageMenuState::Rocket& rocket = state.rockets[i];
        MoveParticle(rocket.physics, g);
        rocket.trail_timer -= dt;
        while (rocket.trail_timer <= 0)
        {
            if (state.spark_count < kSparkLimit)
            {
                WonStageMenuState::Spark& spark = state.sparks[state.spark_count++];
                spark.physics.x = rocket.physics.x;
                spark.physics.y = rocket.physics.y;
                double vx = (random.GetFloat() - 0.5) * 0.001 - rocket.physics.vx;
                double vy = (random.GetFloat() + 1) * -0.00125 - rocket.physics.vy;
                spark.physics.vx = vx;
                spark.physics.vy = vy;
                spark.age = 0;
                spark.color = nullptr;
            }
            rocket.trail_timer += 0.02;
        }
    }

    for (unsigned i = 0; i < state.spark_count; ++i)
    {
        MoveParticle(state.sparks[i].physics, g);
        state.sparks[i].age += dt / 1.5;
    }

    while (state.launch_timer <= 0 && state.time < kLaunchEnd)
    {
        if (state.rocket_count < kRocketLimit)
        {
            WonStageMenuState::Rocket& rocket = state.rockets[state.rocket_count++];
            rocket.physics.x = 0;
            rocket.physics.y = -1;
            double vx = (random.GetFloat() - 0.5) * 0.004;
            double vy = random.GetFloat() * 0.003 + 0.009;
            rocket.physics.vx = vx;
            rocket.physics.vy = vy;
            rocket.trail_timer = 0;
        }
        state.launch_timer += 0.3;
    }

    for (unsigned i = 0; i < state.rocket_count;)
    {
        WonStageMenuState::Rocket& rocket = state.rockets[i];
        if (rocket.physics.vy > 0)
        {
            ++i;
            continue;
        }
        double r = random.GetFloat();
        if (r < 0.7)
        {
            const double* c = StageWonMenu::kFireworkColors[random.Get(6)];
            LaunchFirework(state, random, rocket.physics, 75, 0.75, c);
            LaunchFirework(state, random, rocket.physics, 75, 1.5, c);
        }
        else
        {
            LaunchFirework(
                state, random, rocket.physics, 75, 0.75, StageWonMenu::kFireworkColors[random.Get(6)]);
            const double* c = StageWonMenu::kFireworkColors[random.Get(6)];
            LaunchFirework(state, random, rocket.physics, 75, 1.5, c);
        }
        state.rocket_count -= 1;
        state.rockets[i] = state.rockets[state.rocket_count];
    }

    for (unsigned i = 0; i < state.spark_count;)
    {
        const WonStageMenuState::Spark& spark = state.sparks[i];
        if (spark.age >= 1 || spark.physics.y < -1)
        {
            state.spark_count -= 1;
            state.sparks[i] = state.sparks[state.spark_count];
        }
        else
            ++i;
    }

    state.stage_opacity = PiecewiseLinear(kStageOpacity, 10, state.time);
    state.completed_opacity = PiecewiseLinear(kCompletedOpacity, 10, state.time);

    if (state.time > kLaunchEnd && state.rocket_count == 0 && state.spark_count == 0)
        state.done = true;
}

void MenuAdvance(WonStageMenuState& state, CRandom& random, double frameSeconds)
{
    state.step_remainder += frameSeconds;
    // The tolerance keeps sums of short frames (five of 1/300 s) from falling a rounding short of a step.
    while (state.step_remainder >= kStageWonStep - 1e-9 && !state.done)
    {
        MenuRunLogic(state, random, kStageWonStep);
        state.step_remainder -= kStageWonStep;
    }
}

void StageWonDrawFrame(WonStageMenuState& state)
{
    CScreenSize size = KestrelEngine_GetSize();
    int s = size.width < size.height ? size.width : size.height;
    kgl_ProjectionPushMatrix();
    kgl_ProjectionTranslate(size.width / 2, size.height / 2);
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
    kgl_ProjectionPopMatrix();
}

void StageWonLoadImages(WonStageMenuState& state, uint32_t stage)
{
    state.bubble_bitmap = KestrelEngine_LoadBitmap("bubble");
    state.bubble_texture = KestrelEngine_CreateTexture(state.bubble_bitmap, true);
    state.star_bitmap = KestrelEngine_LoadBitmap("star");
    state.star_texture = KestrelEngine_CreateTexture(state.star_bitmap, true);
    state.stage_bitmap = KestrelEngine_LoadBitmap("stages", 256 * (stage + 1), 0, 256, 128);
    state.stage_texture = KestrelEngine_CreateTexture(state.stage_bitmap, true);
    state.completed_bitmap = KestrelEngine_LoadBitmap("text_completed");
    state.completed_texture = KestrelEngine_CreateTexture(state.completed_bitmap, true);
}

void StageWonFreeImages(WonStageMenuState& state)
{
    KestrelEngine_FreeTexture(state.bubble_texture);
    KestrelEngine_FreeBitmap(state.bubble_bitmap);
    KestrelEngine_FreeTexture(state.star_texture);
    KestrelEngine_FreeBitmap(state.star_bitmap);
    KestrelEngine_FreeTexture(state.stage_texture);
    KestrelEngine_FreeBitmap(state.stage_bitmap);
    KestrelEngine_FreeTexture(state.completed_texture);
    KestrelEngine_FreeBitmap(state.completed_bitmap);
}

void GameRunStageWonMenu(GameConfig& config)
{
    CRandom random;
    // About 80 KiB of particles: kept off the stack of the session's loop.
    std::unique_ptr<WonStageMenuState> holder(new WonStageMenuState());
    WonStageMenuState& state = *holder;
    KestrelEngine_MouseHide();

    StageWonLoadImages(state, config.stage);

    KestrelEngine_PushEventHandler(StageWonMenu::MenuEventHandler, &state);
    while (!state.done && !Kestrel_WantsQuit())
    {
        MenuAdvance(state, random, KestrelEngine_GetFrameDeltaTime() / 1000.0);
        KestrelEngine_BeginFrame();
        StageWonDrawFrame(state);
        KestrelEngine_EndFrame();
        KestrelEngine_Idle();
    }
    KestrelEngine_PopEventHandler();

    StageWonFreeImages(state);
    KestrelEngine_MouseShow();
}
