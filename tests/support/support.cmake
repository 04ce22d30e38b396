# What the test programs share. Each part links only the libraries it uses, so a program that
# links one still compiles only with the folders of the libraries below it.

# The toolkit for a whole test program, and the window manager on the display.
add_library(ov_test_toolkit STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ToolkitEnvironment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowManagerSupport.cpp)
target_include_directories(ov_test_toolkit PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(ov_test_toolkit PUBLIC wx::gui X11::X11 GTest::gtest)
orbvault_warnings(ov_test_toolkit)

# The menu tests' fixture: a game window over the engine record, a settings store, scripted menus.
# This part and the next register the toolkit for the program they are linked into; as object
# libraries they are linked whole, so they do even in a program that calls none of their functions.
add_library(ov_test_menus OBJECT ${CMAKE_CURRENT_LIST_DIR}/MenuTestSupport.cpp)
target_link_libraries(ov_test_menus PUBLIC ov_menus ov_test_toolkit)
orbvault_warnings(ov_test_menus)

# The play tests' running game: the engine on the display with sound, a scripted clock and input.
add_library(ov_play_harness OBJECT ${CMAKE_CURRENT_LIST_DIR}/PlayHarness.cpp)
target_link_libraries(ov_play_harness PUBLIC ov_menus ov_sound ov_test_toolkit)
orbvault_warnings(ov_play_harness)
target_compile_definitions(ov_play_harness PRIVATE ORBVAULT_LOCALE_DIR="${ORBVAULT_LOCALE_DIR}")
# They load the game's pictures, sounds and music.
add_dependencies(ov_test_menus ov_resources)
add_dependencies(ov_play_harness ov_resources ov_catalogues)

# The X screen saver's state, read by the scripts that watch the game keep the screen awake.
pkg_check_modules(TEST_XSS REQUIRED IMPORTED_TARGET xscrnsaver)
add_executable(screensaver_state ${CMAKE_CURRENT_LIST_DIR}/screensaver_state.cpp)
target_link_libraries(screensaver_state PRIVATE PkgConfig::TEST_XSS X11::X11)
orbvault_warnings(screensaver_state)
# A desktop screen saver service that writes down the game's requests.
pkg_check_modules(TEST_GIO REQUIRED IMPORTED_TARGET gio-2.0)
add_executable(fake_screensaver ${CMAKE_CURRENT_LIST_DIR}/fake_screensaver.cpp)
target_link_libraries(fake_screensaver PRIVATE PkgConfig::TEST_GIO)
orbvault_warnings(fake_screensaver)
