// Frames as the game runs them (event pumping, logic and drawing, buffer swap) against an empty frame
// (pumping, clear and swap) of the same full-window canvas, all inside the toolkit's running event
// loop: the busiest level at rest, the same level with a burst animating and hundreds of balls loose,
// and the stage carousel turning. Repetitions of each case alternate; the figures are medians. Needs
// a display; under Xvfb it measures software OpenGL. Frame pacing is off: frames run back to back.
#include "Game.h"
#include "GameDisplay.h"
#include "GameLogic.h"
#include "GameStageMenu.h"
#include "KestrelConfiguration.h"
#include "KestrelDisplay.h"
#include "KestrelEngine.h"
#include "KestrelMacSound.h"
#include "LevelPreview.h"
#include "util/Random.h"

#include <GL/gl.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Each repetition of a case runs this long; repetitions of the cases take turns.
const double kRepetitionSeconds = 0.4;
const int kRepetitions = 7;

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor time of the whole process, every thread of the OpenGL driver included.
double CpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// Milliseconds of one frame: wall time and processor time.
struct FrameCost
{
    double wall = 0;
    double cpu = 0;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The hardest level: Hard, stage 4, level 10.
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
        GameLogicInitState(*state, random, config);
        GameDisplayInitState(*state, random, config);
    }

    ~BusyLevel()
    {
        GameLogicFreeState(*state);
        GameDisplayFreeState(*state);
    }

    // Shakes loose the fixed balls outward of those next to the world, hundreds of them, with a burst
    // popping among them and sixteen freed stars flying. They settle again within a few frames, so the
    // busy frames shake them loose before every frame.
    void Loosen()
    {
        GameState& s = *state;
        for (unsigned i = 0; i < s.ball_count; ++i)
        {
            GameState::Ball* ball = s.balls[i];
            if (ball->world || !ball->fixed)
                continue;
            for (unsigned j = 0; j < ball->neighbor_count; ++j)
                if (ball->neighbors[j]->world)
                {
                    ReleaseBall(s, ball);
                    break;
                }
        }
        Animate();
    }

    // One pop and sixteen stars in mid-animation, spread over the balls in view.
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
            s.freed_stars[i].position = s.balls[(s.ball_count - 1 - 8 * i) % s.ball_count]->position;
            s.freed_stars[i].velocity = CVector(0, 0);
            s.freed_stars[i].progress = 0.3;
        }
    }

    CRandom random;
    std::unique_ptr<GameState> state;
};

struct Case
{
    const char* name;
    // Runs frames for about the given seconds; returns the cost of a frame.
    std::function<FrameCost(double)> run;
    std::vector<double> wall;
    std::vector<double> cpu;
};

// Runs frames back to back for the given time, each after an untimed preparation; the mean cost of
// one.
template <typename Prepare, typename Frame> FrameCost TimeFrames(double seconds, Prepare prepare, Frame frame)
{
    // The first frame after a switch of case pays for uploads and caches.
    prepare();
    frame();
    const double end = Seconds() + seconds;
    FrameCost total;
    int frames = 0;
    do
    {
        prepare();
        const double start = Seconds();
        const double cpu = CpuSeconds();
        frame();
        total.cpu += CpuSeconds() - cpu;
        total.wall += Seconds() - start;
        ++frames;
    } while (Seconds() < end);
    return FrameCost { total.wall * 1000 / frames, total.cpu * 1000 / frames };
}

template <typename Frame> FrameCost TimeFrames(double seconds, Frame frame)
{
    return TimeFrames(
        seconds, [] {}, frame);
}

void EmptyFrame()
{
    KestrelEngine_Idle();
    KestrelEngine_BeginFrame();
    kgl_clear_screen();
    KestrelEngine_EndFrame();
}

void LevelFrame(BusyLevel& level)
{
    KestrelEngine_Idle();
    KestrelEngine_BeginFrame();
    GameLogicRunLogic(*level.state, level.random, 1 / 60.0);
    GameDisplayDrawFrame(*level.state);
    KestrelEngine_EndFrame();
}

// The busiest level at rest with the landing preview on, its dropper full and a bubble in the nozzle.
struct PreviewLevel : BusyLevel
{
    PreviewLevel()
    {
        for (int i = 0; i < 240; ++i)
            GameLogicRunLogic(*state, random, 1 / 60.0);
    }
    CLandingPreview preview;
};

void PreviewFrame(PreviewLevel& level)
{
    KestrelEngine_Idle();
    KestrelEngine_BeginFrame();
    GameLogicRunLogic(*level.state, level.random, 1 / 60.0);
    level.preview.Advance(*level.state, level.random, 1 / 60.0);
    GameDisplayDrawFrame(*level.state, level.preview.Mark(*level.state));
    KestrelEngine_EndFrame();
}

// The check picture of a level: drawn into the back buffer and read back before the swap.
struct Picture
{
    uint64_t fingerprint = 0;
    double lit = 0; // share of bytes that are not black
};

Picture DrawAndRead(BusyLevel& level)
{
    KestrelEngine_BeginFrame();
    kgl_clear_screen();
    GameDisplayDrawFrame(*level.state);
    const CScreenSize size = KestrelEngine_GetSize();
    std::vector<unsigned char> pixels((size_t)size.width * size.height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, size.width, size.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    KestrelEngine_EndFrame();
    Picture picture;
    uint64_t hash = 1469598103934665603ull;
    size_t lit = 0;
    for (unsigned char byte : pixels)
    {
        hash = (hash ^ byte) * 1099511628211ull;
        lit += byte != 0;
    }
    picture.fingerprint = hash;
    picture.lit = pixels.empty() ? 0 : double(lit) / pixels.size();
    if (const char* path = getenv("ORBVAULT_FRAME_DUMP"))
    {
        const std::string file = std::string(path) + "-" + std::to_string(level.state->moving_count) + ".rgb";
        if (FILE* out = fopen(file.c_str(), "wb"))
        {
            fwrite(pixels.data(), 1, pixels.size(), out);
            fclose(out);
        }
    }
    return picture;
}

// The stage carousel in its own loop, turning from stage to stage all the time. The engine's clock
// is read twice a frame (begin and end); the reading at the beginning of a frame times the frames
// and keeps the carousel turning, as a player holding an arrow key would.
struct CarouselRun
{
    double seconds = 0;
    double start = 0;
    double cpu = 0;
    int frames = -1;
    bool beginning = true;
};
CarouselRun sCarousel;

wxLongLong CarouselClock()
{
    if (sCarousel.beginning && gEngineData && gEngineData->handler_data)
    {
        StageMenuState& state = *static_cast<StageMenuState*>(gEngineData->handler_data);
        const double now = Seconds();
        if (++sCarousel.frames == 0)
        {
            sCarousel.start = now;
            sCarousel.cpu = CpuSeconds();
        }
        else if (now - sCarousel.start >= sCarousel.seconds)
            state.done = true;
        if (state.current == state.target)
        {
            state.target = state.current == 4 ? 1 : state.current + 1;
            state.transition = 0;
        }
    }
    sCarousel.beginning = !sCarousel.beginning;
    return wxGetLocalTimeMillis();
}

FrameCost CarouselFrames(double seconds)
{
    sCarousel = CarouselRun();
    sCarousel.seconds = seconds;
    GameConfig config {};
    config.has_run_tutorial = true;
    config.max_level = 40;
    KestrelEngine_SetTimeSource(CarouselClock);
    GameRunStageMenu(config);
    KestrelEngine_SetTimeSource(nullptr);
    const double end = Seconds();
    const double cpu = CpuSeconds();
    if (sCarousel.frames <= 0)
        return FrameCost();
    return FrameCost { (end - sCarousel.start) * 1000 / sCarousel.frames,
        (cpu - sCarousel.cpu) * 1000 / sCarousel.frames };
}

int Fail(const char* what)
{
    fprintf(stderr, "frame bench FAILED: %s\n", what);
    return 1;
}

int RunBench()
{
    KestrelSound_Initialize();
    if (!KestrelDisplay_ChooseDisplay(false))
        return Fail("no display mode");
    KestrelEngine_Initialize();
    KestrelEngine_SetFramePacing(false);

    // The frames must fill the game's window, as they do in the game.
    const CScreenSize canvas = KestrelEngine_GetSize();
    const wxSize window = gEngineData->frame->GetClientSize();
    const wxSize stage = gEngineData->stage->GetClientSize();
    printf("canvas %d x %d, window %d x %d\n", canvas.width, canvas.height, window.GetWidth(),
        window.GetHeight());
    if (canvas.width != window.GetWidth() || canvas.height != window.GetHeight() || stage != window
        || canvas.width < 640 || canvas.height < 480)
        return Fail("the canvas does not fill the window");

    std::unique_ptr<BusyLevel> rest(new BusyLevel);
    std::unique_ptr<BusyLevel> busy(new BusyLevel);
    busy->Loosen();
    GameLogicRunLogic(*busy->state, busy->random, 1 / 60.0);
    printf("level at rest: %u balls; busy level: %u balls, %u loose, %u popping, %u stars flying\n",
        rest->state->ball_count, busy->state->ball_count, busy->state->moving_count, busy->state->burst_count,
        busy->state->freed_star_count);
    if (busy->state->moving_count < 200)
        return Fail("the busy level has too few balls loose");

    // The driver takes up the window's final size at a swap.
    for (int i = 0; i < 3; ++i)
        EmptyFrame();

    // The check pictures, to see that a faster drawing draws the same.
    const Picture restPicture = DrawAndRead(*rest);
    const Picture busyPicture = DrawAndRead(*busy);
    printf("level at rest fingerprint %016llx (%.0f%% lit)\n", (unsigned long long)restPicture.fingerprint,
        restPicture.lit * 100);
    printf("busy level fingerprint %016llx (%.0f%% lit)\n", (unsigned long long)busyPicture.fingerprint,
        busyPicture.lit * 100);
    if (restPicture.lit < 0.5 || busyPicture.lit < 0.5)
        return Fail("the check picture is blank");

    // The preview turning: the dropper moves every frame, so every frame copies the level and starts
    // its prediction again. Aimed: the dropper stands still and the mark, once worked out, stays.
    std::unique_ptr<PreviewLevel> turning(new PreviewLevel);
    std::unique_ptr<PreviewLevel> aimed(new PreviewLevel);
    for (int i = 0; i < 200 && !aimed->preview.Mark(*aimed->state); ++i)
        PreviewFrame(*aimed);
    if (!aimed->preview.Mark(*aimed->state))
        return Fail("the preview shows no mark");

    // The busy level is rebuilt whenever its balls have settled or flown off.
    int busyFrames = 0;
    std::vector<Case> cases = {
        { "empty frame", [](double s) { return TimeFrames(s, EmptyFrame); }, {}, {} },
        { "level at rest", [&](double s) { return TimeFrames(s, [&] { LevelFrame(*rest); }); }, {}, {} },
        { "level busy",
            [&](double s)
            {
                FrameCost total;
                int runs = 0;
                const double end = Seconds() + s;
                do
                {
                    const FrameCost cost = TimeFrames(
                        0.1, [&] { busy->Loosen(); }, [&] { LevelFrame(*busy); });
                    total.wall += cost.wall;
                    total.cpu += cost.cpu;
                    ++runs;
                    if (++busyFrames % 4 == 0)
                    {
                        busy.reset(new BusyLevel);
                        busy->Loosen();
                    }
                } while (Seconds() < end);
                return FrameCost { total.wall / runs, total.cpu / runs };
            },
            {}, {} },
        { "stage carousel", CarouselFrames, {}, {} },
        { "preview turning",
            [&](double s)
            {
                return TimeFrames(
                    s, [&] { turning->state->mouse_motion = 4; }, [&] { PreviewFrame(*turning); });
            },
            {}, {} },
        { "preview aimed", [&](double s) { return TimeFrames(s, [&] { PreviewFrame(*aimed); }); }, {}, {} },
    };
    for (int r = 0; r < kRepetitions; ++r)
        for (Case& c : cases)
        {
            const FrameCost cost = c.run(kRepetitionSeconds);
            c.wall.push_back(cost.wall);
            c.cpu.push_back(cost.cpu);
        }

    // Processor time counts every thread of the driver: it is what each frame costs the machine.
    const double empty = Median(cases[0].wall);
    const double emptyCpu = Median(cases[0].cpu);
    printf("%-16s %10s %10s %10s %8s %10s %10s\n", "frame", "median ms", "min ms", "max ms", "ratio",
        "cpu ms", "cpu ratio");
    for (const Case& c : cases)
    {
        const double median = Median(c.wall);
        const double cpu = Median(c.cpu);
        printf("%-16s %10.3f %10.3f %10.3f %8.2f %10.3f %10.2f\n", c.name, median,
            *std::min_element(c.wall.begin(), c.wall.end()), *std::max_element(c.wall.begin(), c.wall.end()),
            median / empty, cpu, cpu / emptyCpu);
    }

    rest.reset();
    busy.reset();
    turning.reset();
    aimed.reset();
    KestrelEngine_Terminate();
    KestrelSound_Terminate();
    return 0;
}

int sResult = 1;

class CBenchApplication : public wxApp
{
public:
    bool OnInit() override
    {
        wxLog::EnableLogging(false);
        SetAppName("orbvault");
        wxImage::AddHandler(new wxPNGHandler);
        config_init();
        // Everything runs from the event loop, as the game's window does.
        CallAfter(
            [this]
            {
                sResult = RunBench();
                ExitMainLoop();
            });
        return true;
    }
};
}

int main(int argc, char** argv)
{
    (void)argc;
    // Settings go to a scratch home so the benchmark never touches the player's.
    char home[] = "/tmp/orbvault-bench-XXXXXX";
    if (!mkdtemp(home))
        return 1;
    setenv("HOME", home, 1);
    setenv("XDG_CONFIG_HOME", home, 1);

    int wxArgc = 1;
    char* wxArgv[] = { argv[0], nullptr };
    wxApp::SetInstance(new CBenchApplication());
    if (wxEntry(wxArgc, wxArgv) != 0 && sResult == 0)
        sResult = 1;
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return sResult;
}
