// Sound through the real device layer: SDL's disk audio driver plays the part of the sound card, writing
// every buffer the device thread fills to a file.
#include "KestrelMacSound.h"
#include "MusicPlayer.h"
#include "support/SoundTestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace
{

const int gDiskDriver = setenv("SDL_AUDIODRIVER", "disk", 1);

uint32_t Clock()
{
    wxCriticalSectionLocker lock(gSoundEngineLock);
    return gSoundEngineInternal->mClock;
}

std::vector<float> ReadSamples(const std::string& path)
{
    const std::string bytes = ReadFile(path);
    std::vector<float> samples(bytes.size() / 4);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
    return samples;
}

class SoundDevice : public testing::Test
{
protected:
    void SetUp() override
    {
        mOutput = TempPath("device.raw");
        setenv("SDL_DISKAUDIOFILE", mOutput.c_str(), 1);
        gSoundEngineActiveCount = gMusicEngineActiveCount = 0;
    }
    void TearDown() override
    {
        while (gSoundMusicEngineInitCount > 0)
            KestrelSound_Terminate();
        std::remove(mOutput.c_str());
    }
    std::string mOutput;
};

} // namespace

TEST_F(SoundDevice, AnEffectReachesTheDeviceFromTheDeviceThread)
{
    KestrelSound_Initialize();
    CSoundData* sound = MakeSound(std::vector<float>(2000, 0.5f));
    KestrelSound_PlaySound(sound, 1);
    KestrelSound_FreeSound(sound); // the mixer keeps it alive while it plays
    KestrelSound_Start();
    CSoundEngine* engine = gSoundEngineInternal;
    ASSERT_TRUE(engine->mIsOpen);
    // Only the device thread mixes: the clock moves while this thread waits.
    ASSERT_TRUE(WaitFor([] { return Clock() >= 8192; }));
    EXPECT_GT(AudioOutput_GetCallbackCount(engine->mDevice), 0u);
    EXPECT_EQ(engine->mPlayingCount, 0u);

    KestrelSound_Stop();
    KestrelSound_Terminate(); // returns once the fade-out has closed the channel

    // The file holds what the device was given: the effect fading in (group and master ramps), then silence.
    // The device may have written silent buffers before the channel started: skip them.
    std::vector<float> out = ReadSamples(mOutput);
    size_t first = 0;
    while (first < out.size() && out[first] == 0.0f)
        ++first;
    out.erase(out.begin(), out.begin() + long(first / 2048 * 2048));
    ASSERT_GE(out.size(), 2u * 8192);
    const double k = 1.0 / 5512.5;
    for (uint32_t i = 0; i < 2000; i += 97)
    {
        EXPECT_NEAR(out[2 * i], 0.5 * (i * k) * (i * k), 1e-6) << i;
        EXPECT_EQ(out[2 * i], out[2 * i + 1]);
    }
    EXPECT_GT(out[2 * 1999], 0.06f);
    for (size_t s = 2 * 2000; s < out.size(); ++s)
        ASSERT_EQ(out[s], 0.0f) << s;
}

TEST_F(SoundDevice, StopAndStartAgainReopensTheChannel)
{
    KestrelSound_Initialize();
    CSoundEngine* engine = gSoundEngineInternal;
    KestrelSound_Start();
    ASSERT_TRUE(engine->mIsOpen);
    KestrelSound_Stop();
    ASSERT_TRUE(WaitFor([engine] { return !engine->mIsOpen; }));
    const uint32_t stopped = Clock();
    KestrelSound_Start();
    EXPECT_TRUE(engine->mIsOpen);
    ASSERT_TRUE(WaitFor([stopped] { return Clock() > stopped + 4096; }));
    // A start during the fade-out keeps the channel open and fades back in.
    KestrelSound_Stop();
    KestrelSound_Start();
    EXPECT_FALSE(engine->mIsClosing);
    EXPECT_EQ(engine->mTargetVolume[0], 1.0f);
    const uint32_t now = Clock();
    ASSERT_TRUE(WaitFor([now] { return Clock() > now + 8192; }));
    EXPECT_TRUE(engine->mIsOpen);
    KestrelSound_Stop();
}

TEST_F(SoundDevice, TerminateDoesNotHangOnADeviceThatStopsCallingBack)
{
    KestrelSound_Initialize();
    KestrelSound_Start();
    CSoundEngine* engine = gSoundEngineInternal;
    ASSERT_TRUE(engine->mIsOpen);
    ASSERT_TRUE(WaitFor([engine] { return AudioOutput_GetCallbackCount(engine->mDevice) > 0; }));
    AudioOutput_Stop(engine->mDevice); // the device goes quiet: no callback will close the channel
    KestrelSound_Terminate();
    EXPECT_EQ(gSoundEngineInternal, nullptr);
    EXPECT_EQ(gMusicEngineInternal, nullptr);
}

TEST_F(SoundDevice, MusicPausesAndResumesWhereItStopped)
{
    if (MusicPlayer_FindSoundFont().empty())
        GTEST_SKIP() << "no General MIDI SoundFont";
    // 64 beats of quarter notes at 120 bpm.
    std::string events = Message(0, 0xC0, 0);
    for (int beat = 0; beat < 64; ++beat)
        events
            += Message(0, 0x90, uint8_t(60 + beat % 12), 100) + Message(96, 0x80, uint8_t(60 + beat % 12), 0);
    const std::string path = TempPath("device.mid");
    WriteFile(path, Header(0, 1, 96) + Track(events + EndOfTrack(0)));
    CMusicData* music = KestrelSound_LoadMIDFile(path);
    std::remove(path.c_str());
    ASSERT_NE(music, nullptr);

    KestrelSound_Initialize();
    CMusicEngine* engine = gMusicEngineInternal;
    KestrelSound_PlayMusic(music, 16);
    EXPECT_FALSE(engine->mIsPlaying); // nothing until output starts
    KestrelSound_Start();
    ASSERT_TRUE(engine->mIsPlaying);
    ASSERT_NE(engine->mPlayer, nullptr);
    // Every track loops forever with the period of the longest.
    EXPECT_EQ(music->mSequence->GetTrackLoop(0).loop_duration, 64.0);
    EXPECT_EQ(music->mSequence->GetTrackLoop(0).number_of_loops, 0);
    double beats = 0;
    ASSERT_TRUE(WaitFor([&] { return engine->mPlayer->GetTime(beats) && beats > 1.0; }));
    KestrelSound_Stop();
    EXPECT_FALSE(engine->mIsPlaying);
    const double paused = engine->mPosition;
    EXPECT_GT(paused, 1.0);

    KestrelSound_Start(); // resumes from the saved beat, not from the beginning
    ASSERT_TRUE(engine->mIsPlaying);
    ASSERT_TRUE(engine->mPlayer->GetTime(beats));
    EXPECT_GE(beats, paused);
    EXPECT_LT(beats, paused + 0.5);
    ASSERT_TRUE(WaitFor([&] { return engine->mPlayer->GetTime(beats) && beats > paused + 0.5; }));
    KestrelSound_Stop();
    EXPECT_GT(engine->mPosition, paused + 0.5);

    // Chosen again to play once while output runs: it starts at once, from the beginning, unlooped.
    KestrelSound_Start();
    KestrelSound_PlayMusic(music, 0);
    EXPECT_TRUE(engine->mIsPlaying);
    ASSERT_TRUE(engine->mPlayer->GetTime(beats));
    EXPECT_LT(beats, 0.5);
    EXPECT_LE(music->mSequence->GetTrackLoop(0).loop_duration, 0.0);

    KestrelSound_PlayMusic(nullptr, 0); // no music: it stops
    EXPECT_FALSE(engine->mIsPlaying);
    EXPECT_EQ(engine->mPlayer, nullptr);
    KestrelSound_PlayMusic(music, 16);
    EXPECT_TRUE(engine->mIsPlaying);

    // Freeing the music while it plays stops it; starting again plays nothing.
    KestrelSound_FreeMusic(music);
    EXPECT_EQ(engine->mMusic, nullptr);
    EXPECT_FALSE(engine->mIsPlaying);
    KestrelSound_Stop();
    KestrelSound_Start();
    EXPECT_FALSE(engine->mIsPlaying);
    KestrelSound_Stop();
}

TEST_F(SoundDevice, PausingLeavesTheMusicsFadeOutToTheDeviceThread)
{
    if (MusicPlayer_FindSoundFont().empty())
        GTEST_SKIP() << "no General MIDI SoundFont";
    CMusicData* music = LoadQuarterNotes(64);
    ASSERT_NE(music, nullptr);
    KestrelSound_Initialize();
    CMusicEngine* engine = gMusicEngineInternal;
    KestrelSound_PlayMusic(music, kSoundLoop);
    KestrelSound_Start();
    ASSERT_TRUE(engine->mIsPlaying);
    EXPECT_EQ(gSoundEngineInternal->mMusic, nullptr) << "a stream of its own is the normal way";
    double beats = 0;
    ASSERT_TRUE(WaitFor([&] { return engine->mPlayer->GetTime(beats) && beats > 0.5; }));

    // The stop returns with the fade-out still to come: the stopped player is kept, and the device
    // thread renders its fade and lets its stream go.
    KestrelSound_Stop();
    ASSERT_EQ(engine->mFading.size(), 1u);
    CMusicPlayer* fading = engine->mFading[0];
    EXPECT_FALSE(fading->IsFadeDone());
    ASSERT_TRUE(WaitFor([fading] { return fading->IsFadeDone(); }));

    // Resuming frees it and plays on from where the music stopped.
    KestrelSound_Start();
    EXPECT_TRUE(engine->mFading.empty());
    ASSERT_TRUE(engine->mIsPlaying);
    ASSERT_TRUE(engine->mPlayer->GetTime(beats));
    EXPECT_GE(beats, engine->mPosition);
    KestrelSound_Stop();
    KestrelSound_FreeMusic(music);
}

namespace
{
int CountBuffer(AudioBufferList*, void*)
{
    return 0;
}
bool Exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}
} // namespace

// The desktop's volume mixer tells the game's two streams apart by name; a kept device keeps the name it
// was opened with, so it is handed out again only to a stream of that name.
TEST_F(SoundDevice, StreamsAreNamedAndKeptDevicesStayWithTheirName)
{
    AudioOutput_ReleaseStoppedDevices();
    const std::string files[] = { TempPath("effects.raw"), TempPath("music.raw"), TempPath("again.raw") };
    for (const std::string& f : files)
        std::remove(f.c_str());
    auto open = [](const char* name, const std::string& file)
    {
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        AudioDeviceID device = AudioOutput_GetNamedDevice(name);
        EXPECT_NE(device, 0u);
        EXPECT_TRUE(AudioOutput_AddCallback(device, CountBuffer, nullptr));
        EXPECT_TRUE(AudioOutput_Start(device));
        EXPECT_TRUE(WaitFor([device] { return AudioOutput_GetCallbackCount(device) > 0; }));
        return device;
    };
    AudioDeviceID effects = open("Orb Vault effects", files[0]);
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME), "Orb Vault effects");
    AudioOutput_ReleaseDevice(effects); // kept open for the next effects stream

    AudioDeviceID music = open("Orb Vault music", files[1]);
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME), "Orb Vault music");
    EXPECT_TRUE(Exists(files[1])) << "the music took the effects' kept device";
    AudioOutput_ReleaseDevice(music);

    AudioDeviceID again = open("Orb Vault effects", files[2]);
    EXPECT_FALSE(Exists(files[2])) << "the effects did not get their kept device back";
    AudioOutput_ReleaseDevice(again);
    AudioOutput_ReleaseStoppedDevices();
    for (const std::string& f : files)
        std::remove(f.c_str());
}
