// The sound calls the game makes, with no audio device (as on a build machine): everything keeps working.
#include "KestrelMacSound.h"
#include "support/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/init.h>

namespace
{

// No audio driver at all, whatever the machine has.
const int gNoDevice = setenv("SDL_AUDIODRIVER", "orbvault-no-such-driver", 1);

// One track at 96 ticks to the beat: note 60 goes on at tick 0 and off 96 ticks later, so the
// music lasts one beat.
std::string SmallMidi()
{
    return Header(0, 1, 96)
        + Track(Message(0, 0xC0, 5) + Message(0, 0x90, 60, 100) + Message(96, 0x80, 60, 0) + EndOfTrack(0));
}

// The file is deleted as soon as the load returns, so the music must not need it afterwards. The
// result can be null, which callers assert on, and the caller hands it back with
// KestrelSound_FreeMusic.
CMusicData* LoadMusic()
{
    const std::string path = TempPath("api.mid");
    WriteFile(path, SmallMidi());
    CMusicData* music = KestrelSound_LoadMIDFile(path);
    std::remove(path.c_str());
    return music;
}

class SoundApi : public testing::Test
{
protected:
    void SetUp() override
    {
        // The engines and their counts are globals shared by the tests. An engine left over from
        // an earlier test would disagree with the counts zeroed below, so the test body is skipped
        // in that case.
        ASSERT_EQ(gSoundMusicEngineInitCount, 0);
        gSoundEngineActiveCount = 0;
        gMusicEngineActiveCount = 0;
    }
    void TearDown() override
    {
        // Terminate undoes one Initialize at a time, so the loop also clears up after a test that
        // an ASSERT ended early.
        while (gSoundMusicEngineInitCount > 0)
            KestrelSound_Terminate();
        EXPECT_EQ(gSoundEngineInternal, nullptr);
        EXPECT_EQ(gMusicEngineInternal, nullptr);
    }
};

} // namespace

TEST_F(SoundApi, CallsBeforeInitializeDoNothingAndLoadsStillWork)
{
    // Both temporaries live until the end of the full expression, so the pointer stays valid
    // during the call. The second, identical one only supplies the size.
    CSoundData* sound = KestrelSound_LoadWAVData(Wav16({ 1, 2 }).data(), unsigned(Wav16({ 1, 2 }).size()));
    ASSERT_NE(sound, nullptr);
    CMusicData* music = LoadMusic();
    ASSERT_NE(music, nullptr);
    KestrelSound_Start();
    KestrelSound_PlaySound(sound, 1);
    KestrelSound_PlayMusic(music, 16);
    KestrelSound_Stop();
    EXPECT_EQ(gSoundEngineActiveCount, 0);
    // Playing without an engine took no reference: the 1 is the loader's own, given up by the
    // single free below.
    EXPECT_EQ(sound->mRefCount, 1);
    KestrelSound_FreeSound(sound);
    KestrelSound_FreeMusic(music);
    KestrelSound_FreeMusic(nullptr);
}

TEST_F(SoundApi, InitializeAndTerminateNest)
{
    KestrelSound_Initialize();
    CSoundEngine* sound = gSoundEngineInternal;
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(gMusicEngineInternal, nullptr);
    EXPECT_FALSE(sound->mIsOpen);
    EXPECT_EQ(sound->mClock, 0u);
    for (int g = 0; g < 3; ++g)
    {
        EXPECT_EQ(sound->mCurrentVolume[g], 1.0f);
        EXPECT_EQ(sound->mTargetVolume[g], 1.0f);
    }
    // A second Initialize only raises the count. The same engine must survive the first Terminate
    // and go with the second.
    KestrelSound_Initialize();
    EXPECT_EQ(gSoundEngineInternal, sound);
    KestrelSound_Terminate();
    EXPECT_EQ(gSoundEngineInternal, sound);
    KestrelSound_Terminate();
    EXPECT_EQ(gSoundEngineInternal, nullptr);
    EXPECT_EQ(gSoundMusicEngineInitCount, 0);
}

TEST_F(SoundApi, StartAndStopNestWithoutClamping)
{
    KestrelSound_Initialize();
    CSoundEngine* sound = gSoundEngineInternal;
    CMusicEngine* music = gMusicEngineInternal;

    KestrelSound_Start();
    KestrelSound_Start();
    // Two starts less one stop leave the count at 1, so output stays on. Only the stop that brings
    // it to 0 begins the closing.
    KestrelSound_Stop();
    EXPECT_EQ(sound->mTargetVolume[0], 1.0f);
    EXPECT_FALSE(sound->mIsClosing);
    EXPECT_TRUE(music->mIsActive);
    EXPECT_FALSE(sound->mIsOpen); // no device: the channel stays closed, silently
    KestrelSound_Stop();
    EXPECT_EQ(sound->mTargetVolume[0], 0.0f);
    EXPECT_TRUE(sound->mIsClosing);
    EXPECT_FALSE(music->mIsActive);

    // An unmatched stop takes the counts below 0; the next start only brings them back.
    KestrelSound_Stop();
    // Two starts and three stops give -1. The next start reaches 0, which still counts as stopped,
    // and only the one after it, from 0 to 1, turns output on again.
    EXPECT_EQ(gSoundEngineActiveCount, -1);
    EXPECT_EQ(gMusicEngineActiveCount, -1);
    KestrelSound_Start();
    EXPECT_EQ(gSoundEngineActiveCount, 0);
    EXPECT_TRUE(sound->mIsClosing);
    EXPECT_FALSE(music->mIsActive);
    KestrelSound_Start();
    EXPECT_FALSE(sound->mIsClosing);
    EXPECT_EQ(sound->mTargetVolume[0], 1.0f);
    EXPECT_TRUE(music->mIsActive);
    KestrelSound_Stop();
}

TEST_F(SoundApi, EffectsAreQueuedEvenWithoutADevice)
{
    KestrelSound_Initialize();
    const std::string wav = Wav16({ 1000, 2000, 3000 });
    CSoundData* sound = KestrelSound_LoadWAVData(wav.data(), unsigned(wav.size()));
    KestrelSound_PlaySound(sound, 1);
    // A null sound with this flag adds no entry and leaves the playing one alone, unlike the null
    // call with 32 further down, which empties the list.
    KestrelSound_PlaySound(nullptr, 1);
    EXPECT_EQ(gSoundEngineInternal->mPlayingCount, 1u);
    // One reference belongs to the loader and one to the playing entry.
    EXPECT_EQ(sound->mRefCount, 2);
    KestrelSound_Start();
    KestrelSound_PlaySound(nullptr, 32); // as a session begins
    EXPECT_EQ(gSoundEngineInternal->mPlayingCount, 0u);
    // Queued again after the list was emptied, so that Terminate has an entry to release.
    KestrelSound_PlaySound(sound, 2 | 16);
    KestrelSound_Stop();
    KestrelSound_Terminate(); // releases what still plays
    EXPECT_EQ(sound->mRefCount, 1);
    KestrelSound_FreeSound(sound);
}

TEST_F(SoundApi, MusicIsChosenResetAndFreedSafely)
{
    KestrelSound_Initialize();
    CMusicEngine* engine = gMusicEngineInternal;
    CMusicData* music = LoadMusic();
    ASSERT_NE(music, nullptr);

    KestrelSound_PlayMusic(music, 16); // output stopped: chosen, not playing
    EXPECT_EQ(engine->mMusic, music);
    EXPECT_EQ(engine->mFlags, 16u);
    EXPECT_EQ(engine->mPosition, 0.0);
    EXPECT_FALSE(engine->mIsPlaying);

    // No device: the start fails quietly and the state stays consistent.
    KestrelSound_Start();
    EXPECT_TRUE(engine->mIsActive);
    EXPECT_FALSE(engine->mIsPlaying);
    EXPECT_EQ(engine->mPlayer, nullptr);
    // Set by hand, because the position is still 0 without a device and the reset below would
    // otherwise prove nothing.
    engine->mPosition = 3.5;
    KestrelSound_PlayMusic(music, 0); // choosing again starts from the beginning
    EXPECT_EQ(engine->mPosition, 0.0);
    EXPECT_EQ(engine->mFlags, 0u);
    KestrelSound_Stop();

    // Freeing the held music lets go of it; a later start touches nothing freed.
    KestrelSound_FreeMusic(music);
    EXPECT_EQ(engine->mMusic, nullptr);
    KestrelSound_Start();
    EXPECT_FALSE(engine->mIsPlaying);
    KestrelSound_PlayMusic(nullptr, 0);
    KestrelSound_Stop();
}

TEST_F(SoundApi, TerminateReturnsWhenTheChannelNeverOpened)
{
    KestrelSound_Initialize();
    KestrelSound_Start();
    // No device thread exists here to finish a fade-out, so a Terminate that waited for one would
    // never return. The count goes from 1 to 0.
    KestrelSound_Terminate(); // the outstanding start is balanced by the terminate's stop
    EXPECT_EQ(gSoundEngineActiveCount, 0);
}

TEST(SoundResources, MissingResourcesLoadAsNull)
{
    wxInitializer toolkit;
    ASSERT_TRUE(toolkit.IsOk());
    EXPECT_EQ(KestrelSound_LoadWAVResource("no-such-sound-orbvault"), nullptr);
    EXPECT_EQ(KestrelSound_LoadMIDResource("no-such-music-orbvault"), nullptr);
    EXPECT_EQ(KestrelSound_LoadMIDFile("/nonexistent/music.mid"), nullptr);
    const std::string path = TempPath("bad.mid");
    // Just the tag that opens a MIDI file, with no length or body after it: the file can be opened
    // but not parsed.
    WriteFile(path, "MThd");
    EXPECT_EQ(KestrelSound_LoadMIDFile(path), nullptr);
    std::remove(path.c_str());
}

// The effects volume scales what the mixer renders: set before the mixer exists, and changed while an
// effect sounds, which then glides to the new level.
TEST_F(SoundApi, EffectsVolumeScalesTheMixedOutput)
{
    KestrelSound_SetEffectsVolume(0.5);
    KestrelSound_Initialize();
    CSoundEngine& engine = *gSoundEngineInternal;
    // Long enough to sound throughout: the six buffers of 1024 frames rendered below use 6144 of
    // the 44100 samples.
    CSoundData* sound = MakeSound(std::vector<float>(44100, 0.8f));
    KestrelSound_PlaySound(sound, kSoundGroupEffects);
    TestOutput out(1024, 2);
    // With no device thread the test calls the mixer itself. The volume was set before the engine
    // existed, so it applies from the first frame without a glide: 0.8 x 0.5 = 0.4.
    engine.FillBuffer(&out.list);
    EXPECT_FLOAT_EQ(out.At(0, 0), 0.4f);
    EXPECT_FLOAT_EQ(out.At(1023, 1), 0.4f);

    KestrelSound_SetEffectsVolume(0.1);
    out.Clear();
    engine.FillBuffer(&out.list);
    EXPECT_LT(out.At(1023, 0), out.At(0, 0)); // on its way down, not a jump
    EXPECT_GT(out.At(1023, 0), 0.08f);
    for (int i = 0; i < 4; ++i)
    {
        out.Clear();
        engine.FillBuffer(&out.list);
    }
    // This is frame 4 x 1024 + 512 = 4608 after the change, by which time the glide must have
    // ended at 0.8 x 0.1 = 0.08.
    EXPECT_FLOAT_EQ(out.At(512, 0), 0.08f);

    // Out-of-range volumes are held to 0..1.
    KestrelSound_SetEffectsVolume(7);
    EXPECT_EQ(engine.mTargetVolume[1], 1.0f);
    EXPECT_EQ(engine.mTargetVolume[2], 1.0f);
    KestrelSound_SetEffectsVolume(-1);
    EXPECT_EQ(engine.mTargetVolume[1], 0.0f);
    // The volume outlives the engine, as the setting made before Initialize shows. Left at 0, it
    // would break later tests that expect a new engine to start at 1.
    KestrelSound_SetEffectsVolume(1);
    KestrelSound_Terminate();
    KestrelSound_FreeSound(sound);
}

TEST_F(SoundApi, PlacedEffectsAreCentredWhilePlacingIsOff)
{
    KestrelSound_Initialize();
    CSoundEngine& engine = *gSoundEngineInternal;
    CSoundData* sound = MakeSound(std::vector<float>(4410, 0.2f));
    KestrelSound_PlaySoundAt(sound, kSoundGroupEffects, 2.0, -0.5);
    ASSERT_EQ(engine.mPlayingCount, 1u);
    // A negative position leans to the left.
    EXPECT_GT(engine.mPlaying[0].left, engine.mPlaying[0].right);
    KestrelSound_SetEffectsPanning(false);
    KestrelSound_PlaySoundAt(sound, kSoundGroupEffects, 2.0, -0.5);
    // Placing is back on before the entry is checked, so the centred result shows that the switch
    // is read when an effect is queued. It also restores the setting for other tests.
    KestrelSound_SetEffectsPanning(true);
    ASSERT_EQ(engine.mPlayingCount, 2u);
    EXPECT_EQ(engine.mPlaying[1].left, 2.0f); // still weighted, no longer placed
    EXPECT_EQ(engine.mPlaying[1].right, 2.0f);
    KestrelSound_Terminate();
    KestrelSound_FreeSound(sound);
}
