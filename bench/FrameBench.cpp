// A frame of the busiest level (595 balls, a pop animating, sixteen freed stars), logic and drawing,
// against an empty frame (clear and swap) in the same run. Needs a display.
#include "Game.h"
#include "GameDisplay.h"
#include "GameLogic.h"
#include "KestrelConfiguration.h"
#include "KestrelDisplay.h"
#include "KestrelEngine.h"
#include "KestrelMacSound.h"
#include "util/Random.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/log.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::map<std::string, double> sMillisecondsPerFrame;

struct BusyLevel
{
    BusyLevel()
        : random(1)
        , state(new GameState())
    {
        GameConfig config {};
        config.difficulty = 2;
        config.stage = 3;
        config.level = 9;
        config.speed = 1;
        KestrelEngine_BeginFrame();
        GameLogicInitState(*state, random, config);
        GameDisplayInitState(*state, random, config);
        KestrelEngine_EndFrame();
    }

    ~BusyLevel()
    {
        GameLogicFreeState(*state);
        GameDisplayFreeState(*state);
    }

    // Keeps one pop and sixteen stars in mid-animation, spread over the top rows of the disc, which
    // are the part in view.
    void Animate()
    {
        GameState& s = *state;
        s.burst_count = 1;
        s.bursts[0].position = s.balls[s.ball_count - 1]->position;
        s.bursts[0].color = 3;
        s.bursts[0].progress = 0.25;
        s.freed_star_count = 16;
        for (unsigned i = 0; i < 16; ++i)
        {
            s.freed_stars[i].position = s.balls[s.ball_count - 1 - 8 * i]->position;
            s.freed_stars[i].velocity = CVector(0, 0);
            s.freed_stars[i].progress = 0.3;
        }
    }

    CRandom random;
    std::unique_ptr<GameState> state;
};

BusyLevel* sLevel = nullptr;

template <typename Frame> void Measure(benchmark::State& bench, const char* name, Frame frame)
{
    double total = 0;
    int64_t count = 0;
    for (auto _ : bench)
    {
        const auto start = std::chrono::steady_clock::now();
        frame();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++count;
    }
    sMillisecondsPerFrame[name] = total / count;
    bench.counters["ms_per_frame"] = total / count;
}

void EmptyFrame(benchmark::State& bench)
{
    Measure(bench, "empty",
        []
        {
            KestrelEngine_BeginFrame();
            kgl_clear_screen();
            KestrelEngine_EndFrame();
        });
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BusyFrame(benchmark::State& bench)
{
    Measure(bench, "busy",
        []
        {
            sLevel->Animate();
            KestrelEngine_BeginFrame();
            GameLogicRunLogic(*sLevel->state, sLevel->random, 1 / 60.0);
            GameDisplayDrawFrame(*sLevel->state);
            KestrelEngine_EndFrame();
        });
}
BENCHMARK(BusyFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BusyFrameDrawingOnly(benchmark::State& bench)
{
    Measure(bench, "drawing",
        []
        {
            sLevel->Animate();
            KestrelEngine_BeginFrame();
            GameDisplayDrawFrame(*sLevel->state);
            KestrelEngine_EndFrame();
        });
}
BENCHMARK(BusyFrameDrawingOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BusyLogicOnly(benchmark::State& bench)
{
    Measure(bench, "logic",
        []
        {
            sLevel->Animate();
            GameLogicRunLogic(*sLevel->state, sLevel->random, 1 / 60.0);
        });
}
BENCHMARK(BusyLogicOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);
}

int main(int argc, char** argv)
{
    // Settings go to a scratch home so the benchmark never touches the player's.
    char home[] = "/tmp/orbvault-bench-XXXXXX";
    if (!mkdtemp(home))
        return 1;
    setenv("HOME", home, 1);
    setenv("XDG_CONFIG_HOME", home, 1);

    int wxArgc = 1;
    char name[] = "orbvault-bench";
    char* wxArgv[] = { name, nullptr };
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(wxArgc, wxArgv))
    {
        fprintf(stderr, "no display\n");
        return 1;
    }
    wxLog::EnableLogging(false);
    wxTheApp->SetAppName("orbvault");
    wxImage::AddHandler(new wxPNGHandler);
    config_init();
    KestrelSound_Initialize();
    if (!KestrelDisplay_ChooseDisplay(false))
        return 1;
    KestrelEngine_Initialize();
    sLevel = new BusyLevel;
    printf("balls in play: %u, canvas %d x %d\n", sLevel->state->ball_count, KestrelEngine_GetSize().width,
        KestrelEngine_GetSize().height);

    // A fingerprint of the busy frame, to check that a faster drawing draws the same picture.
    {
        sLevel->Animate();
        KestrelEngine_BeginFrame();
        kgl_clear_screen();
        GameDisplayDrawFrame(*sLevel->state);
        const CScreenSize size = KestrelEngine_GetSize();
        std::vector<unsigned char> pixels((size_t)size.width * size.height * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, size.width, size.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        KestrelEngine_EndFrame();
        uint64_t hash = 1469598103934665603ull;
        for (unsigned char byte : pixels)
            hash = (hash ^ byte) * 1099511628211ull;
        printf("busy frame fingerprint %016llx\n", (unsigned long long)hash);
        if (const char* path = getenv("ORBVAULT_FRAME_DUMP"))
            if (FILE* file = fopen(path, "wb"))
            {
                fwrite(pixels.data(), 1, pixels.size(), file);
                fclose(file);
            }
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (sMillisecondsPerFrame.count("busy") && sMillisecondsPerFrame.count("empty"))
        printf("busy frame %.3f ms, empty frame %.3f ms, ratio %.2f\n", sMillisecondsPerFrame["busy"],
            sMillisecondsPerFrame["empty"], sMillisecondsPerFrame["busy"] / sMillisecondsPerFrame["empty"]);

    delete sLevel;
    KestrelEngine_Terminate();
    KestrelSound_Terminate();
    wxEntryCleanup();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return 0;
}
