# Level flow: the game session, the main, settings and pause menus, the stage and level
# carousels, the won screens and the tutorial. The top of the game; nothing below calls it.
orbvault_library(ov_flow
  SOURCES
    source/Game.cpp
    source/Menus.cpp
    source/GameCarousel.cpp
    source/GameStageMenu.cpp
    source/GameLevelMenu.cpp
    source/GameLevelWonMenu.cpp
    source/GameStageWonMenu.cpp
    source/GameTutorial.cpp
    source/GameLossPlate.cpp
  LIBS ov_level_display ov_menus ov_engine ov_sound ov_core ov_foundation)
