// An audio system that gives one output stream only (SDL's dummy driver refuses a second device): the
// music, which cannot have a stream of its own, is rendered into the effects' stream by the mixer.
#include "KestrelMacSound.h"
#include "MusicPlayer.h"
#include "support/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{

const int gDummyDriver = setenv("SDL_AUDIODRIVER", "dummy", 1);

double Beats(CMusicEngine* engine)
{
    double beats = -1;
    wxCriticalSectionLocker lock(gSoundEngineLock); // the mixer's thread renders the music
    if (engine->mPlayer != nullptr)
        engine->mPlayer->GetTime(beats);
    return beats;
}

} // namespace

TEST(SoundOneDevice, TheMusicPlaysThroughTheEffectsStreamAndResumesThere)
{
    if (MusicPlayer_FindSoundFont().empty())
        GTEST_SKIP() << "no General MIDI SoundFont";
    CMusicData* music = LoadQuarterNotes(64);
    ASSERT_NE(music, nullptr);
    KestrelSound_Initialize();
    CSoundEngine* mixer = gSoundEngineInternal;
    CMusicEngine* engine = gMusicEngineInternal;
    KestrelSound_PlayMusic(music, kSoundLoop);
    KestrelSound_Start();
    ASSERT_TRUE(mixer->mIsOpen) << "the one device serves the effects";
    ASSERT_TRUE(engine->mIsPlaying) << "the music is not lost";
    EXPECT_EQ(mixer->mMusic, engine->mPlayer);
    // Only the mixer's device thread renders it: its beat moves while this thread waits.
    ASSERT_TRUE(WaitFor([engine] { return Beats(engine) > 1.0; }));

    // A pause: the music fades out inside the mixer's stream, then the mixer lets it go.
    KestrelSound_Stop();
    EXPECT_FALSE(engine->mIsPlaying);
    const double paused = engine->mPosition;
    EXPECT_GT(paused, 1.0);
    ASSERT_TRUE(WaitFor([mixer] { return !mixer->mIsOpen; }));

    KestrelSound_Start();
    ASSERT_TRUE(mixer->mIsOpen);
    ASSERT_TRUE(engine->mIsPlaying);
    EXPECT_EQ(mixer->mMusic, engine->mPlayer);
    EXPECT_TRUE(engine->mFading.empty()) << "the faded player is freed and detached";
    EXPECT_GE(Beats(engine), paused);
    ASSERT_TRUE(WaitFor([engine, paused] { return Beats(engine) > paused + 0.5; }));

    // Freeing the music detaches it from the mixer before it goes.
    KestrelSound_FreeMusic(music);
    EXPECT_FALSE(engine->mIsPlaying);
    KestrelSound_Stop();
    KestrelSound_Terminate();
    EXPECT_EQ(gSoundEngineInternal, nullptr);
}
