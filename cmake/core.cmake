# Game core: level state and generation, logic step, physics, broadphase. Headless.
orbvault_library(ov_core
  SOURCES
    ${CMAKE_SOURCE_DIR}/source/KestrelCollisions.cpp
    ${CMAKE_SOURCE_DIR}/source/KestrelUtility.cpp
    ${CMAKE_SOURCE_DIR}/source/GameLogic.cpp
  LIBS ov_foundation)
