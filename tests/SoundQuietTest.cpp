// Whatever the machine offers for sound (a card, a sound server, or nothing at all as on a build
// machine), the audio libraries print nothing and every sound call keeps working.
#include "KestrelMacSound.h"
#include "support/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(SoundQuiet, TheAudioLibrariesPrintNothing)
{
    unsetenv("SDL_AUDIODRIVER");
    const std::string midi = Header(0, 1, 96)
        + Track(Message(0, 0xC0, 0) + Message(0, 0x90, 60, 1) + Message(96, 0x80, 60, 0) + EndOfTrack(0));
    const std::string path = TempPath("quiet.mid");
    WriteFile(path, midi);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    CMusicData* music = KestrelSound_LoadMIDFile(path);
    CSoundData* sound = MakeSound(std::vector<float>(512, 0.0f));
    KestrelSound_Initialize();
    KestrelSound_PlayMusic(music, 16);
    KestrelSound_PlaySound(sound, 1);
    KestrelSound_Start();
    KestrelSound_Stop();
    KestrelSound_Start();
    KestrelSound_Stop();
    KestrelSound_FreeMusic(music);
    KestrelSound_FreeSound(sound);
    KestrelSound_Terminate();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    std::remove(path.c_str());

    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_EQ(gSoundEngineInternal, nullptr);
}
