# Game core: level state and generation, logic step, physics, broadphase. Headless.
orbvault_library(ov_core
  SOURCES
  LIBS ov_foundation)
