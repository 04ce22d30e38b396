# Engine: frame clock, handler stack, cursor counters, bitmaps, image scaling, display choice.
orbvault_test(engine_core_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EngineCoreTest.cpp
  LIBS ov_all)
