# The mixer on the device thread against the floor of a plain single-effect loop.
orbvault_bench(sound_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MixerBench.cpp
  LIBS ov_sound)
