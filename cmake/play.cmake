# Play: level display, game session, stage and level selection.
orbvault_library(ov_play
  SOURCES
    source/Game.cpp
    source/GameDisplay.cpp
    source/GameStageMenu.cpp
    source/GameLevelMenu.cpp
  LIBS ov_menus ov_engine ov_core ov_sound)
