# Foundation units and the settings store; all headless.
orbvault_test(foundation_tests
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/RandomTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/GeometryTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/FormatTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ThreadTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/LoadFileTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/InstallPathsTest.cpp
  LIBS ov_foundation)
orbvault_test(settings_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SettingsTest.cpp
  LIBS ov_foundation)
