# Between-level screens: level won, stage won, tutorial.
orbvault_library(ov_screens
  SOURCES
    source/GameLevelWonMenu.cpp
    source/GameStageWonMenu.cpp
    source/GameTutorial.cpp
  LIBS ov_play ov_menus ov_engine ov_core)
# The session calls the screens and the screens use the session's libraries: the
# cycle needs one more pass for the linker to find them.
set_property(TARGET ov_screens PROPERTY LINK_INTERFACE_MULTIPLICITY 3)
