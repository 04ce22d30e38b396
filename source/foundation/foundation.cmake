# Foundation: strings, formatting, random numbers, geometry, reference counting, install paths and
# the settings store. Headless.
orbvault_library(ov_foundation
  SOURCES
    string/format.cpp
    string/util.cpp
    util/Random.cpp
    util/InstallPaths.cpp
    ui/Geometry.cpp
    ui/Thread.cpp
    KestrelVersion.cpp
    KestrelConfiguration.cpp
    Settings.cpp
  LIBS wx::base Threads::Threads)
# One version for the binary, the man page and the metainfo: the project's.
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/KestrelVersion.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS ORBVAULT_VERSION="${PROJECT_VERSION}")
