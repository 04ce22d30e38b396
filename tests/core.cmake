# Game core: broadphase, level generation, logic step and physics, the won screens' simulations and
# the tutorial's steps; all headless.
orbvault_test(core_collisions_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CollisionsTest.cpp LIBS ov_core)
orbvault_test(core_level_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LevelGenerationTest.cpp LIBS ov_core)
orbvault_test(core_logic_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/GameLogicTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/GameSoundCuesTest.cpp LIBS ov_core)
orbvault_test(core_physics_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/GamePhysicsTest.cpp LIBS ov_core)
orbvault_test(core_won_screens_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/WonScreensSimulationTest.cpp LIBS ov_core)
orbvault_test(core_tutorial_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/TutorialStepsTest.cpp LIBS ov_core)
# The soak bot; its long run: core_soak_test --gtest_filter=CoreSoak.LongRun --soak-minutes=10000
orbvault_test(core_soak_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CoreSoakTest.cpp LIBS ov_core)
# The daily level's seed and layouts, its results' rules and the statistics.
orbvault_test(core_daily_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/DailyLevelTest.cpp LIBS ov_core)
# Recordings of play: the format's refusals and playback against the live run, frame by frame.
orbvault_test(core_recording_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LevelRecordingTest.cpp LIBS ov_core)
# The level copy and the landing preview: predictions against the real drops.
orbvault_test(core_preview_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LevelPreviewTest.cpp LIBS ov_core)
# Recordings made by earlier builds, read as they were written.
target_compile_definitions(core_recording_test PRIVATE
  ORBVAULT_RECORDING_CORPUS="${CMAKE_SOURCE_DIR}/fuzz/corpus/recording")
