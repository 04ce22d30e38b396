# Languages: the desktop's variables, the catalogues as the game reads them, and the catalogues against
# the code and the font.
orbvault_test(language_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LanguageTest.cpp
  LIBS ov_engine)
target_compile_definitions(language_tests PRIVATE ORBVAULT_LOCALE_DIR="${ORBVAULT_LOCALE_DIR}")
add_dependencies(language_tests ov_catalogues)
find_program(XGETTEXT xgettext)
if(XGETTEXT)
  add_test(NAME catalogues_check COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/catalogues_check.sh ${CMAKE_SOURCE_DIR})
endif()
# The pictures of words in every language, against their English originals.
orbvault_test(word_pictures_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/WordPicturesTest.cpp
  LIBS ov_engine)
target_compile_definitions(word_pictures_test PRIVATE ORBVAULT_RESOURCE_DIR="${ORBVAULT_SHARE_DIR}"
  ORBVAULT_LOCALE_DIR="${ORBVAULT_LOCALE_DIR}"
  ORBVAULT_PO_DIR="${CMAKE_SOURCE_DIR}/po"
  ORBVAULT_ART_DIR="${ORBVAULT_ART_DIR}" ORBVAULT_RSVG="${RSVG_CONVERT}"
  ORBVAULT_WORK_DIR="${CMAKE_CURRENT_BINARY_DIR}/word_pictures")
add_dependencies(word_pictures_test ov_resources ov_catalogues)
# The tutorial's plates with the player's keys, in every language.
orbvault_test(tutorial_plate_text_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/TutorialPlateTextTest.cpp
  LIBS ov_flow)
target_compile_definitions(tutorial_plate_text_test PRIVATE ORBVAULT_LOCALE_DIR="${ORBVAULT_LOCALE_DIR}")
add_dependencies(tutorial_plate_text_test ov_catalogues)
# Every language's menus fit a 1024 x 768 and a 640 x 480 screen, in the real game.
add_test(NAME language_fit_e2e COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gui/language_fit_e2e.sh $<TARGET_FILE:orbvault>)
set_tests_properties(language_fit_e2e PROPERTIES LABELS gui RUN_SERIAL TRUE TIMEOUT 400 SKIP_RETURN_CODE 77)
# Every text of every screen fits its button, line, plate or menu, in every language, at 1024 x 768 and
# 640 x 480, measured through the screens' own layout code.
orbvault_test(language_fit_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui/LanguageFitTest.cpp
  LIBS ov_test_menus ov_flow GUI)
target_compile_definitions(language_fit_test PRIVATE ORBVAULT_LOCALE_DIR="${ORBVAULT_LOCALE_DIR}"
  ORBVAULT_PO_DIR="${CMAKE_SOURCE_DIR}/po")
add_dependencies(language_fit_test ov_catalogues)
