# Menu toolkit: owner-drawn buttons and the modal menu dialog.
orbvault_library(ov_menus
  SOURCES
    utility.cpp
    KestrelMenu.cpp
  LIBS ov_engine ov_platform ov_foundation)
