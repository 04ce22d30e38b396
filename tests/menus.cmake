# Menus: the owner-drawn buttons, the menu dialog, the game's menus and the text bitmaps.
orbvault_test(menu_buttons_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui/MenuButtonsTest.cpp
  LIBS ov_test_menus GUI)
orbvault_test(menu_dialog_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui/MenuDialogTest.cpp
  LIBS ov_test_menus GUI)
orbvault_test(menus_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui/MenusTest.cpp
  LIBS ov_test_menus ov_flow GUI)
orbvault_test(text_bitmaps_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui/TextBitmapsTest.cpp
  LIBS ov_test_menus ov_flow GUI)
target_compile_definitions(text_bitmaps_test PRIVATE ORBVAULT_LOCALE_DIR="${ORBVAULT_LOCALE_DIR}")
add_dependencies(text_bitmaps_test ov_catalogues)
orbvault_test(menu_screenshots_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui/MenuScreenshotsTest.cpp
  LIBS ov_test_menus ov_flow GUI)
orbvault_test(key_names_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/KeyNamesTest.cpp
  LIBS ov_menus)
orbvault_test(main_menu_session_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui/MainMenuSessionTest.cpp
  LIBS ov_play_harness ov_flow GUI)
orbvault_test(statistics_menu_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui/StatisticsMenuTest.cpp
  LIBS ov_test_menus ov_flow GUI)
