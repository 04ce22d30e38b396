# Game core: broadphase, level generation, logic step and physics; all headless.
orbvault_test(core_collisions_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CollisionsTest.cpp LIBS ov_core)
orbvault_test(core_level_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LevelGenerationTest.cpp LIBS ov_core)
orbvault_test(core_logic_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/GameLogicTest.cpp LIBS ov_core)
orbvault_test(core_physics_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/GamePhysicsTest.cpp LIBS ov_core)
