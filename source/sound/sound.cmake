# Sound: WAV effects, the mixer and the music, over the platform's audio device and MIDI player.
orbvault_library(ov_sound
  SOURCES
    KestrelMacSound.cpp
  LIBS ov_platform ov_foundation)
