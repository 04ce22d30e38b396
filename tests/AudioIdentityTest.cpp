// The game's streams name it to the desktop's volume mixer: role game, its application id and icon,
// without overriding what the player set for the sound server.
#include "AudioOutput.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace
{
// Set before the audio system starts: the player's own property list for PipeWire.
const int gDriver = setenv("SDL_AUDIODRIVER", "dummy", 1);
const int gPlayerProps = setenv("PIPEWIRE_PROPS", "media.role=music", 1);

TEST(AudioIdentity, StreamsCarryTheRoleIdAndIconAndKeepThePlayersOwnSetting)
{
    (void)gDriver;
    (void)gPlayerProps;
    unsetenv("PULSE_PROP");
    AudioDeviceID device = AudioOutput_GetNamedDevice("Orb Vault effects");
    ASSERT_NE(device, 0u) << "the dummy driver gives every stream a device";
    const char* role = SDL_GetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE);
    ASSERT_NE(role, nullptr);
    EXPECT_STREQ(role, "game");
    const char* pulse = std::getenv("PULSE_PROP");
    ASSERT_NE(pulse, nullptr);
    for (const char* property :
        { "media.role=game", "application.id=net.amberlantern.OrbVault", "application.icon_name=orbvault" })
        EXPECT_NE(std::string(pulse).find(property), std::string::npos)
            << property << " missing in " << pulse;
    EXPECT_STREQ(std::getenv("PIPEWIRE_PROPS"), "media.role=music");
    AudioOutput_ReleaseDevice(device);
}
} // namespace
