# Sound: WAV effects, the mixer, MIDI music and the audio device layer. Headless.
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
# GLib, for quieting the log of the libinstpatch that FluidSynth loads SoundFonts with.
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)
orbvault_library(ov_sound
  SOURCES
    source/KestrelMacSound.cpp
    source/platform/AudioOutput.cpp
    source/platform/MusicSequence.cpp
    source/platform/MusicPlayer.cpp
  LIBS ov_foundation PkgConfig::SDL2 PkgConfig::FLUIDSYNTH PkgConfig::ALSA PkgConfig::GLIB)
