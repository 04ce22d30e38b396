# The WAV reader and the Standard MIDI File reader, each with its consumers behind it.
orbvault_fuzz(wav_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/WavFuzz.cpp
  LIBS ov_sound
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/wav
  DICT ${CMAKE_CURRENT_SOURCE_DIR}/wav.dict)
orbvault_fuzz(midi_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MidiFuzz.cpp
  LIBS ov_sound
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/midi
  DICT ${CMAKE_CURRENT_SOURCE_DIR}/midi.dict)
