// The stage-won fireworks: fades, launches, the spark limit and the end of the show.
#include "GameStageWonMenu.h"

#include "KestrelEngine.h"
#include "util/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// The fireworks are driven without a window: a test sets up a menu state, advances it by chosen
// amounts of time and reads back opacities, rockets and sparks. MenuRunLogic makes one step of
// exactly the time given, while MenuAdvance turns frame times into fixed steps and carries the
// rest. Each show has its own random generator with a fixed seed, so a run can be repeated
// exactly. The live rockets and sparks fill the front of their tables, and the counts say how far.
struct Show
{
    Show()
        : holder(new WonStageMenuState())
        , state(*holder)
        , random(99)
    {
    }
    // Must stay declared before the reference below: members are initialised in declaration order,
    // and the reference is bound to the object this one owns.
    std::unique_ptr<WonStageMenuState> holder;
    WonStageMenuState& state;
    CRandom random;
};
}

TEST(StageWonMenu, PicturesFadeInAndOutOnSchedule)
{
    struct Case
    {
        // The moment in the show, then the opacities expected of the two pictures. The first
        // picture rises from 4 to 6 s, the second starts when the first is full, and both fall
        // together from 12 to 14 s: at 13 s each is at 0.5.
        double time, stage, completed;
    } cases[] = {
        { 0, 0, 0 },
        { 4, 0, 0 },
        { 5, 0.5, 0 },
        { 6, 1, 0 },
        { 7, 1, 0.5 },
        { 12, 1, 1 },
        { 13, 0.5, 0.5 },
        { 14, 0, 0 },
        { 30, 0, 0 },
    };
    for (const Case& c : cases)
    {
        Show show;
        show.state.time = c.time;
        // With time left on the timer and a step of 0 no rocket is due, so only the fades are at
        // work.
        show.state.launch_timer = 1;
        MenuRunLogic(show.state, show.random, 0);
        EXPECT_NEAR(show.state.stage_opacity, c.stage, 1e-12) << c.time;
        EXPECT_NEAR(show.state.completed_opacity, c.completed, 1e-12) << c.time;
    }
}

TEST(StageWonMenu, OneSecondStepLaunchesFourRocketsUpToTen)
{
    struct Case
    {
        // With 6 rockets live, the four launches just reach the limit of 10. With 8 live only two
        // find room.
        unsigned live, expected;
    } cases[] = { { 0, 4 }, { 6, 10 }, { 8, 10 }, { 10, 10 } };
    for (const Case& c : cases)
    {
        Show show;
        for (unsigned i = 0; i < c.live; ++i)
        {
            // High in the sky and still climbing, so none bursts during the step.
            show.state.rockets[i].physics = WonStageMenuState::Physics { 0, 0, 0, 1 };
            // A long trail timer keeps these rockets from shedding sparks during the step.
            show.state.rockets[i].trail_timer = 100;
        }
        show.state.rocket_count = c.live;
        MenuRunLogic(show.state, show.random, 1);
        EXPECT_EQ(show.state.rocket_count, c.expected) << c.live;
        // The timer goes from 0 to -1, and each launch adds 0.3: -0.7, -0.4, -0.1, 0.2. That makes
        // four launches, and the timer ends the same when the table is full.
        EXPECT_NEAR(show.state.launch_timer, 0.2, 1e-12);
        // New rockets are appended, so they sit behind the ones set up above.
        for (unsigned i = c.live; i < show.state.rocket_count; ++i)
        {
            const WonStageMenuState::Physics& p = show.state.rockets[i].physics;
            EXPECT_EQ(p.x, 0);
            // Still at the launch point although it has an upward speed: a rocket does not move in
            // the step that launches it.
            EXPECT_EQ(p.y, -1);
            EXPECT_LT(std::fabs(p.vx), 0.002);
            EXPECT_GE(p.vy, 0.009);
            EXPECT_LT(p.vy, 0.012);
        }
    }
}

TEST(StageWonMenu, BurstSparksFlyOutAtTheirRingSpeed)
{
    Show show;
    WonStageMenuState::Physics rocket { 0.1, 0.3, 0, 0 };
    const double color[3] = { 1, 0, 1 };
    LaunchFirework(show.state, show.random, rocket, 75, 0.75, color);
    // The second burst is appended to the first, so sparks 0 to 74 belong to the inner ring and 75
    // to 149 to the outer one.
    LaunchFirework(show.state, show.random, rocket, 75, 1.5, color);
    ASSERT_EQ(show.state.spark_count, 150u);
    for (unsigned i = 0; i < 150; ++i)
    {
        const WonStageMenuState::Spark& s = show.state.sparks[i];
        double speed = std::hypot(s.physics.vx, s.physics.vy);
        // The inner ring gives k = 0.0015, so speeds from 0.0015 up to 0.003. The outer one gives
        // 0.003 up to 0.006.
        double k = (i < 75 ? 0.75 : 1.5) * 0.002;
        // The small allowance is for rounding in the velocity components and in hypot.
        EXPECT_GE(speed, k * (1 - 1e-9)) << i;
        EXPECT_LT(speed, 2 * k) << i;
        EXPECT_EQ(s.physics.x, 0.1);
        EXPECT_EQ(s.physics.y, 0.3);
        EXPECT_EQ(s.age, 0);
        // This compares addresses: a spark keeps a pointer to the colour and no copy, so the array
        // has to outlive the sparks.
        EXPECT_EQ(s.color, color);
    }
}

TEST(StageWonMenu, FullSparkTableDropsNewSparksButRocketsStillBurst)
{
    Show show;
    WonStageMenuState& s = show.state;
    // The address of this array marks the old sparks. A slot that was overwritten would point to
    // another colour.
    static const double kMarker[3] = { 0.5, 0.5, 0.5 };
    for (unsigned i = 0; i < WonStageMenuState::kMaxSparks; ++i)
        s.sparks[i] = WonStageMenuState::Spark { { 0, 0, 0, 0 }, 0, kMarker };
    s.spark_count = WonStageMenuState::kMaxSparks;
    for (unsigned i = 0; i < 3; ++i)
        s.rockets[i] = WonStageMenuState::Rocket { { 0.1 * i, 0.5, 0, -0.001 }, 0 };
    s.rocket_count = 3;
    // Keeps new launches out of the step, so the rocket count can drop to 0.
    s.launch_timer = 10;

    MenuRunLogic(s, show.random, 0.05);
    EXPECT_EQ(s.rocket_count, 0u);
    EXPECT_EQ(s.spark_count, WonStageMenuState::kMaxSparks);
    for (unsigned i = 0; i < s.spark_count; ++i)
        ASSERT_EQ(s.sparks[i].color, kMarker) << i;

    // Room again: the next bursts and trails do add sparks.
    s.spark_count = 0;
    s.rockets[0] = WonStageMenuState::Rocket { { 0, 0.5, 0, -0.001 }, 0 };
    s.rocket_count = 1;
    MenuRunLogic(s, show.random, 0.05);
    // The burst gives 150 sparks, and the trail gives 3 in the 0.05 s step.
    EXPECT_EQ(s.spark_count, 150u + 3u);
}

TEST(StageWonMenu, ShowEndsByItselfAfterTheLastSparkDies)
{
    Show show;
    WonStageMenuState& s = show.state;
    double last_launch = 0;
    unsigned launches = 0;
    unsigned max_sparks = 0;
    // The limit of 60 s ends the loop if the show never does, and the check of done after it then
    // fails.
    while (!s.done && s.time < 60)
    {
        double timer = s.launch_timer;
        MenuRunLogic(s, show.random, 1.0 / 60);
        // Without a launch the timer only falls. A launch adds 0.3 against a step of 1/60, so a
        // rise means that one happened.
        if (s.launch_timer > timer)
        {
            ++launches;
            last_launch = s.time;
        }
        max_sparks = std::max(max_sparks, s.spark_count);
        if (s.time <= 18)
        {
            ASSERT_FALSE(s.done) << s.time;
        }
        ASSERT_LE(s.spark_count, unsigned(WonStageMenuState::kMaxSparks));
        ASSERT_LE(s.rocket_count, unsigned(WonStageMenuState::kMaxRockets));
    }
    EXPECT_TRUE(s.done);
    EXPECT_EQ(s.rocket_count, 0u);
    EXPECT_EQ(s.spark_count, 0u);
    // One launch every 0.3 s from the first step until 18 s.
    EXPECT_NEAR(launches, 60, 1);
    EXPECT_LT(last_launch, 18);
    // More than a single burst's 150 sparks were alive at once, so the table limit was tested
    // under overlapping bursts.
    EXPECT_GT(max_sparks, 150u);
    // A rocket climbs for a few seconds; its sparks live 1.5 s at most.
    EXPECT_LT(s.time, 18 + 6);
}

TEST(StageWonMenu, SameSeedSameShow)
{
    Show a, b;
    a.random = CRandom(5);
    b.random = CRandom(5);
    // 600 steps of 1/60 s are 10 s, well inside the launching phase.
    for (int i = 0; i < 600; ++i)
    {
        MenuRunLogic(a.state, a.random, 1.0 / 60);
        MenuRunLogic(b.state, b.random, 1.0 / 60);
    }
    // The counts must agree before the loop, because one count bounds the index into both tables.
    ASSERT_EQ(a.state.spark_count, b.state.spark_count);
    for (unsigned i = 0; i < a.state.spark_count; ++i)
    {
        EXPECT_EQ(a.state.sparks[i].physics.x, b.state.sparks[i].physics.x);
        EXPECT_EQ(a.state.sparks[i].physics.y, b.state.sparks[i].physics.y);
    }
}

// The rockets' and sparks' velocities are displacements per step, so the show steps at a fixed rate
// whatever the frames: at 30 and at 300 frames per second the bursts happen in the same places, and
// inside the picture (stepping once per frame sent them over the top edge on fast machines).
TEST(StageWonMenu, BurstsHappenInTheSamePlacesAtAnyFrameRate)
{
    struct Run
    {
        Show show;
        double frame;
        // Frames that add up to 1/30 s: 1 of 1/30 or 10 of 1/300. Both shows are thus compared at
        // equal times.
        int framesPerSample;
        double highestRocket = -1;
    };
    Run slow { {}, 1.0 / 30, 1 };
    Run fast { {}, 1.0 / 300, 10 };
    // The same seed for both, so a difference can come only from the way time is divided.
    for (Run* run : { &slow, &fast })
        run->show.random = CRandom(5);

    // 600 samples of 1/30 s, which is 20 s of show.
    for (int sample = 0; sample < 30 * 20; ++sample)
    {
        for (Run* run : { &slow, &fast })
            for (int i = 0; i < run->framesPerSample; ++i)
            {
                MenuAdvance(run->show.state, run->show.random, run->frame);
                // Looked at after every frame, not only at the samples, so that the peak of the
                // fast run is not missed.
                for (unsigned r = 0; r < run->show.state.rocket_count; ++r)
                    run->highestRocket = std::max(run->highestRocket, run->show.state.rockets[r].physics.y);
            }
        const WonStageMenuState& a = slow.show.state;
        const WonStageMenuState& b = fast.show.state;
        ASSERT_EQ(a.rocket_count, b.rocket_count) << "at " << sample << "/30 s";
        ASSERT_EQ(a.spark_count, b.spark_count) << "at " << sample << "/30 s";
        for (unsigned i = 0; i < a.spark_count; ++i)
        {
            ASSERT_EQ(a.sparks[i].physics.x, b.sparks[i].physics.x) << "at " << sample << "/30 s";
            ASSERT_EQ(a.sparks[i].physics.y, b.sparks[i].physics.y) << "at " << sample << "/30 s";
            ASSERT_EQ(a.sparks[i].color, b.sparks[i].color);
        }
    }
    EXPECT_NEAR(slow.show.state.time, 20, 1e-6);
    // Sparks are still alive at 20 s, so the last comparison was not between empty tables.
    EXPECT_GT(slow.show.state.spark_count, 0u);
    for (const Run* run : { &slow, &fast })
    {
        EXPECT_LT(run->highestRocket, 1.0);
        EXPECT_GT(run->highestRocket, 0.0);
    }
}

TEST(StageWonMenu, FrameTimeIsSteppedWholeAndTheRestCarried)
{
    struct Case
    {
        const char* name;
        std::vector<double> frames;
        // Show time after whole steps of 1/60 s. Two frames of 0.01 make 0.02, which holds one
        // step and carries about 0.0033.
        double time;
    } cases[] = {
        { "no time, no step", { 0, 0 }, 0 },
        { "a frame shorter than a step waits for the next", { 0.01 }, 0 },
        { "two short frames make a step", { 0.01, 0.01 }, 1.0 / 60 },
        { "a long frame steps as often as it holds", { 0.1 }, 6.0 / 60 },
        { "the engine's longest frame", { 1.0 }, 1.0 },
    };
    for (const Case& c : cases)
    {
        // A fresh show for each row, so no remainder leaks from one case into the next.
        Show show;
        for (double frame : c.frames)
            MenuAdvance(show.state, show.random, frame);
        EXPECT_NEAR(show.state.time, c.time, 1e-9) << c.name;
    }
}
