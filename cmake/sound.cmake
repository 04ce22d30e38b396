# Sound: WAV effects, the mixer, MIDI music and the audio device layer. Headless.
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
orbvault_library(ov_sound
  SOURCES
    source/KestrelMacSound.cpp
    source/platform/AudioOutput.cpp
    source/platform/MusicSequence.cpp
    source/platform/MusicPlayer.cpp
  LIBS ov_foundation PkgConfig::SDL2 PkgConfig::FLUIDSYNTH PkgConfig::ALSA)
