# Foundation library (headless part) and the settings store.
orbvault_library(ov_foundation
  SOURCES
  LIBS wx::base Threads::Threads)
