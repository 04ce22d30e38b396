# Between-level screens: level won, stage won, tutorial.
orbvault_test(level_won_menu_test SOURCES LevelWonMenuTest.cpp LIBS ov_all)
orbvault_test(stage_won_menu_test SOURCES StageWonMenuTest.cpp LIBS ov_all)
orbvault_test(tutorial_test SOURCES TutorialTest.cpp LIBS ov_all)
orbvault_test(screens_gui_test SOURCES gui/ScreensTest.cpp LIBS ov_play_harness ov_all GUI)
