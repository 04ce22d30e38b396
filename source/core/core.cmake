# Game core: level state and generation, logic step, physics, broadphase, the won screens'
# simulations and the tutorial's steps. Headless.
orbvault_library(ov_core
  SOURCES
    KestrelCollisions.cpp
    KestrelUtility.cpp
    GameLogic.cpp
    GameStateHash.cpp
    LevelPreview.cpp
    LevelRecording.cpp
    GameSoundCues.cpp
    LevelWonSimulation.cpp
    StageWonSimulation.cpp
    TutorialSteps.cpp
    DailyLevel.cpp
    PlayStatistics.cpp
  LIBS ov_foundation)
