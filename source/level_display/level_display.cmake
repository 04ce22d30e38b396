# Level display: draws a level in play and plays its sounds; the won screens and the tutorial reuse it.
orbvault_library(ov_level_display
  SOURCES
    GameDisplay.cpp
  LIBS ov_engine ov_sound ov_core ov_foundation)
