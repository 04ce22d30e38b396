# Between-level screens: level won, stage won, tutorial.
orbvault_library(ov_screens
  SOURCES
    source/GameLevelWonMenu.cpp
    source/GameStageWonMenu.cpp
    source/GameTutorial.cpp
  LIBS ov_play ov_menus ov_engine ov_core)
