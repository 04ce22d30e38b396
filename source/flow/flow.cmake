# Level flow: the game session, the main, settings and pause menus, the stage and level
# carousels, the won screens, the tutorial and the loss plate. The top of the game; nothing below
# calls it.
orbvault_library(ov_flow
  SOURCES
    Game.cpp
    Menus.cpp
    GamePausedMenu.cpp
    GameCarousel.cpp
    GameStageMenu.cpp
    GameLevelMenu.cpp
    GameLevelWonMenu.cpp
    GameStageWonMenu.cpp
    GameTutorial.cpp
    GameLossPlate.cpp
    GameStatisticsMenu.cpp
    GameRecordings.cpp
    GameWatchRun.cpp
    GameSettingsTrouble.cpp
  LIBS ov_level_display ov_menus ov_engine ov_sound ov_core ov_foundation)
