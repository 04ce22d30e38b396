# Platform: the single-copy lock and its raise socket.
orbvault_test(lifecycle_instance_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LifecycleInstanceTest.cpp
  LIBS ov_platform)
# Platform: what the audio streams tell the sound server about the game.
orbvault_test(audio_identity_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/AudioIdentityTest.cpp
  LIBS ov_platform)
