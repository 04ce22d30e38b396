# The binary as a packager installs it: --help and --version with no display, and a staging install
# (DESTDIR) in Debian's games layout that must find its resources and put the desktop files where a
# desktop looks for them.
if(TARGET orbvault)
  add_test(NAME command_line_info
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/command_line_info.sh $<TARGET_FILE:orbvault>
            ${PROJECT_VERSION})

  # The game once more, built for the games layout (only the application object depends on it),
  # installed by the same rules as the real layout under a component of its own.
  add_executable(orbvault_games_layout ${CMAKE_SOURCE_DIR}/source/app/main.cpp
    ${CMAKE_SOURCE_DIR}/source/app/KestrelApplication.cpp)
  target_include_directories(orbvault_games_layout PRIVATE ${CMAKE_SOURCE_DIR}/source/app)
  target_link_libraries(orbvault_games_layout PRIVATE
    ov_flow ov_menus ov_engine ov_sound ov_platform ov_foundation)
  target_compile_definitions(orbvault_games_layout PRIVATE
    ORBVAULT_INSTALL_BINDIR="games"
    ORBVAULT_INSTALL_DATADIR="share/games"
    ORBVAULT_INSTALL_FULL_DATADIR="/usr/share/games"
    ORBVAULT_INSTALL_DATAROOTDIR="share"
    ORBVAULT_INSTALL_FULL_DATAROOTDIR="/usr/share")
  set_target_properties(orbvault_games_layout PROPERTIES
    OUTPUT_NAME orbvault RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/games-layout)
  add_dependencies(orbvault_games_layout ov_resources ov_icon)
  orbvault_install_layout(EXECUTABLE orbvault_games_layout BINDIR games DATADIR share/games
    DATAROOTDIR share COMPONENT games_layout_test EXCLUDE_FROM_ALL)
  add_test(NAME games_layout_install
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gui/games_layout_install.sh ${CMAKE_COMMAND}
            ${CMAKE_BINARY_DIR})
  set_tests_properties(games_layout_install PROPERTIES LABELS gui RUN_SERIAL TRUE TIMEOUT 180
    SKIP_RETURN_CODE 77)
endif()

# The Debian package's copyright file is a file of its own (the source package may not hold links),
# and it must say what the installed copyright says.
add_test(NAME debian_copyright_in_step
  COMMAND ${CMAKE_COMMAND} -E compare_files ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_SOURCE_DIR}/debian/copyright)
