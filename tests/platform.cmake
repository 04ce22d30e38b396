# Platform: the single-copy lock and its raise socket.
orbvault_test(lifecycle_instance_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LifecycleInstanceTest.cpp
  LIBS ov_platform)
