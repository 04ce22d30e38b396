# Play: the level display, the game session and the selection screens, on a display.
add_library(ov_play_harness STATIC ${CMAKE_CURRENT_SOURCE_DIR}/gui/PlayHarness.cpp ${CMAKE_CURRENT_SOURCE_DIR}/gui/WindowManagerSupport.cpp)
target_include_directories(ov_play_harness PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(ov_play_harness PUBLIC ov_all GTest::gtest)
orbvault_warnings(ov_play_harness)

orbvault_test(play_session_test SOURCES gui/GameSessionTest.cpp LIBS ov_play_harness ov_all GUI)
orbvault_test(play_display_test SOURCES gui/GameDisplayTest.cpp LIBS ov_play_harness ov_all GUI)
orbvault_test(play_selection_test SOURCES gui/SelectionScreenTest.cpp LIBS ov_play_harness ov_all GUI)
orbvault_test(play_text_test SOURCES PlayTextTest.cpp LIBS ov_all)
# They load the game's pictures, sounds and music.
add_dependencies(ov_play_harness ov_resources)
orbvault_test(play_scripted_test SOURCES gui/ScriptedPlayTest.cpp LIBS ov_play_harness ov_all GUI)
