# Between-level screens: level won, stage won, tutorial, the loss plate.
orbvault_test(level_won_menu_test SOURCES LevelWonMenuTest.cpp LIBS ov_flow)
orbvault_test(tutorial_test SOURCES TutorialTest.cpp LIBS ov_flow)
orbvault_test(loss_plate_test SOURCES LossPlateTest.cpp LIBS ov_flow)
# What ends both won screens.
orbvault_test(won_screen_input_test SOURCES WonScreenInputTest.cpp LIBS ov_flow)
orbvault_test(screens_gui_test SOURCES gui/ScreensTest.cpp LIBS ov_play_harness ov_flow GUI)

# The real game played from a first run to a second one with scripted keys (needs a display).
add_test(NAME session_end_to_end COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/gui/session_e2e.sh $<TARGET_FILE:orbvault>)
set_tests_properties(session_end_to_end PROPERTIES LABELS gui RUN_SERIAL TRUE TIMEOUT 600 SKIP_RETURN_CODE 77)
# The tutorial finished by the keyboard alone with Drop on Left, in the real game (needs a display).
add_test(NAME tutorial_keys_e2e COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gui/tutorial_keys_e2e.sh $<TARGET_FILE:orbvault>)
set_tests_properties(tutorial_keys_e2e PROPERTIES LABELS gui RUN_SERIAL TRUE TIMEOUT 400 SKIP_RETURN_CODE 77)
# The daily level in the real game: the same level in two homes, a win that survives a SIGKILL.
add_test(NAME daily_e2e COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gui/daily_e2e.sh $<TARGET_FILE:orbvault>)
set_tests_properties(daily_e2e PROPERTIES LABELS gui RUN_SERIAL TRUE TIMEOUT 300 SKIP_RETURN_CODE 77)
