# Menus: the owner-drawn buttons, the menu dialog, the game's menus and the text bitmaps.
set(menus_support ${CMAKE_CURRENT_SOURCE_DIR}/gui/MenuTestSupport.cpp)
orbvault_test(menu_buttons_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui/MenuButtonsTest.cpp ${menus_support}
  LIBS ov_all GUI)
orbvault_test(menu_dialog_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui/MenuDialogTest.cpp ${menus_support}
  LIBS ov_all GUI)
orbvault_test(menus_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui/MenusTest.cpp ${menus_support}
  LIBS ov_all GUI)
orbvault_test(text_bitmaps_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui/TextBitmapsTest.cpp ${menus_support}
  LIBS ov_all GUI)
orbvault_test(menu_screenshots_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui/MenuScreenshotsTest.cpp ${menus_support}
  LIBS ov_all GUI)
# The menus load the game's pictures.
foreach(t menu_buttons_test menu_dialog_test menus_test text_bitmaps_test menu_screenshots_test)
  add_dependencies(${t} ov_resources)
endforeach()
orbvault_test(key_names_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/KeyNamesTest.cpp
  LIBS ov_all)
orbvault_test(main_menu_session_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui/MainMenuSessionTest.cpp
  LIBS ov_play_harness ov_all GUI)
add_dependencies(main_menu_session_test ov_resources)
