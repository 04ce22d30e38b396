# Foundation library (headless part) and the settings store.
orbvault_library(ov_foundation
  SOURCES
    ${CMAKE_SOURCE_DIR}/source/foundation/source/string/format.cpp
    ${CMAKE_SOURCE_DIR}/source/foundation/source/string/util.cpp
    ${CMAKE_SOURCE_DIR}/source/foundation/source/util/Random.cpp
    ${CMAKE_SOURCE_DIR}/source/foundation/source/util/InstallPaths.cpp
    ${CMAKE_SOURCE_DIR}/source/foundation/source/ui/Geometry.cpp
    ${CMAKE_SOURCE_DIR}/source/foundation/source/ui/Thread.cpp
    ${CMAKE_SOURCE_DIR}/source/KestrelVersion.cpp
    ${CMAKE_SOURCE_DIR}/source/KestrelConfiguration.cpp
    ${CMAKE_SOURCE_DIR}/source/Settings.cpp
  LIBS wx::base Threads::Threads)
# One version for the binary, the man page and the metainfo: the project's.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/source/KestrelVersion.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS ORBVAULT_VERSION="${PROJECT_VERSION}")
