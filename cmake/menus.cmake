# Menu toolkit: owner-drawn buttons and the modal menu dialog.
orbvault_library(ov_menus
  SOURCES
    source/utility.cpp
    source/KestrelMenu.cpp
  LIBS ov_engine ov_foundation ${CMAKE_DL_LIBS})
