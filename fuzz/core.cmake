# The reader of recordings of play, with a replay of what it accepts.
orbvault_fuzz(recording_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RecordingFuzz.cpp
  LIBS ov_core
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/recording)
