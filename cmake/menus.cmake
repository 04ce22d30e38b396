# Menus: text bitmaps, owner-drawn buttons, the menu dialog and the game's menus.
orbvault_library(ov_menus
  SOURCES
    source/KestrelUtilityText.cpp
    source/utility.cpp
    source/KestrelMenu.cpp
    source/Menus.cpp
  LIBS ov_engine ov_core ${CMAKE_DL_LIBS})
