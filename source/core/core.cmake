# Game core: level state and generation, logic step, physics, broadphase. Headless.
orbvault_library(ov_core
  SOURCES
    KestrelCollisions.cpp
    KestrelUtility.cpp
    GameLogic.cpp
    GameStateHash.cpp
  LIBS ov_foundation)
