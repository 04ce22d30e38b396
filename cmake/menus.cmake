# Menus: text bitmaps, owner-drawn buttons, the menu dialog and the game's menus.
orbvault_library(ov_menus
  SOURCES
  LIBS ov_engine ov_core)
