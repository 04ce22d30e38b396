# Engine: frame clock, handler stack, cursor counters, bitmaps, image scaling, display choice.
orbvault_test(engine_core_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EngineCoreTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/FrameRecordTest.cpp
  LIBS ov_engine)
# The resampler on the shipped pictures, against the form it replaced.
orbvault_test(image_scale_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ImageScaleTest.cpp
  LIBS ov_engine)
target_compile_definitions(image_scale_test PRIVATE ORBVAULT_RESOURCE_DIR="${ORBVAULT_SHARE_DIR}")
add_dependencies(image_scale_test ov_resources)
orbvault_test(engine_gui_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui/EngineGuiTest.cpp
  LIBS ov_menus ov_test_toolkit GUI)
target_compile_definitions(engine_gui_tests PRIVATE ORBVAULT_RESOURCE_DIR="${ORBVAULT_SHARE_DIR}")
add_dependencies(engine_gui_tests ov_resources)
# The real executable's start-up and quitting, as a first-time player meets them.
add_test(NAME startup_e2e COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gui/startup_e2e.sh $<TARGET_FILE:orbvault>)
set_tests_properties(startup_e2e PROPERTIES LABELS gui RUN_SERIAL TRUE TIMEOUT 180 SKIP_RETURN_CODE 77)
# Gamepads: the mapping to the game's input, and SDL's controllers with a virtual pad. Headless.
orbvault_test(gamepad_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/GamepadTest.cpp
  LIBS ov_engine)
# Signals, a lost display, a second copy and the start-up failures, on the real executable.
add_test(NAME lifecycle_e2e COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gui/lifecycle_e2e.sh $<TARGET_FILE:orbvault>)
set_tests_properties(lifecycle_e2e PROPERTIES LABELS gui RUN_SERIAL TRUE TIMEOUT 300 SKIP_RETURN_CODE 77)
# The engine on a desktop scaled to 200 %, on an X server of its own.
add_executable(engine_hidpi_test ${CMAKE_CURRENT_SOURCE_DIR}/gui/HiDpiTest.cpp)
target_link_libraries(engine_hidpi_test PRIVATE ov_engine ov_test_toolkit GTest::gtest GTest::gtest_main)
orbvault_warnings(engine_hidpi_test)
add_test(NAME engine_hidpi COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gui/hidpi_test.sh $<TARGET_FILE:engine_hidpi_test>)
set_tests_properties(engine_hidpi PROPERTIES LABELS gui TIMEOUT 120 SKIP_RETURN_CODE 77)
add_test(NAME screen_awake_e2e COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gui/screen_awake_e2e.sh
  $<TARGET_FILE:orbvault> $<TARGET_FILE:screensaver_state> $<TARGET_FILE:fake_screensaver>)
set_tests_properties(screen_awake_e2e PROPERTIES LABELS gui RUN_SERIAL TRUE TIMEOUT 180 SKIP_RETURN_CODE 77)
# The dialogs before the game window, worked with a gamepad.
orbvault_test(dialog_pads_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui/DialogPadsTest.cpp
  LIBS ov_engine ov_test_toolkit GUI)
# A screen's frames presented only when their picture changes, on the display.
orbvault_test(screen_frames_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui/ScreenFramesTest.cpp
  LIBS ov_engine ov_test_toolkit GUI)
