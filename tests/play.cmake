# Play: the level display, the game session and the selection screens, on a display.
orbvault_test(play_session_test SOURCES gui/GameSessionTest.cpp LIBS ov_play_harness ov_flow GUI)
orbvault_test(play_display_test SOURCES gui/GameDisplayTest.cpp LIBS ov_play_harness ov_level_display GUI)
orbvault_test(play_selection_test SOURCES gui/SelectionScreenTest.cpp LIBS ov_play_harness ov_flow GUI)
orbvault_test(play_text_test SOURCES PlayTextTest.cpp LIBS ov_flow)
orbvault_test(play_scripted_test SOURCES gui/ScriptedPlayTest.cpp LIBS ov_play_harness ov_flow GUI)
orbvault_test(play_fair_test SOURCES gui/FairPlayTest.cpp LIBS ov_play_harness ov_flow GUI)
orbvault_test(play_resume_test SOURCES gui/ResumeTest.cpp LIBS ov_play_harness ov_flow GUI)
