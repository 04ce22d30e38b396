# The application object and the executable. Static libraries may depend on each
# other in a cycle (the menus start the session, the session opens the menus);
# the linker gets each one more than once.
orbvault_library(ov_app
  SOURCES
    source/KestrelApplication.cpp
  LIBS ov_screens ov_play ov_menus ov_engine ov_core ov_sound ov_foundation)
target_link_libraries(ov_menus PUBLIC ov_play)
target_link_libraries(ov_play PUBLIC ov_screens)

# Everything the game is made of, for the executable, tests and benchmarks.
add_library(ov_all INTERFACE)
target_link_libraries(ov_all INTERFACE ov_app ov_screens ov_play ov_menus ov_engine ov_core ov_sound ov_foundation)

if(EXISTS ${CMAKE_SOURCE_DIR}/source/main.cpp)
  add_executable(orbvault source/main.cpp)
  target_link_libraries(orbvault PRIVATE ov_all)
  orbvault_warnings(orbvault)
  install(TARGETS orbvault RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
