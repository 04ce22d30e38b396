# Sound: WAV effects, the mixer, MIDI music and the audio device layer. Headless.
orbvault_library(ov_sound
  SOURCES
  LIBS ov_foundation PkgConfig::SDL2 PkgConfig::FLUIDSYNTH)
