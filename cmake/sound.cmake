# Sound: WAV effects, the mixer, MIDI music and the audio device layer. Headless.
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
orbvault_library(ov_sound
  SOURCES
    source/KestrelMacSound.cpp
    source/platform/AudioOutput.cpp
    source/platform/MusicSequence.cpp
    source/platform/MusicPlayer.cpp
  LIBS ov_foundation PkgConfig::SDL2 PkgConfig::FLUIDSYNTH PkgConfig::ALSA)
# The fuzz targets need coverage feedback from the readers themselves, not only from the target.
if(ORBVAULT_FUZZ)
  target_compile_options(ov_sound PRIVATE -fsanitize=fuzzer-no-link)
endif()
