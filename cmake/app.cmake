# The application object and the executable.
orbvault_library(ov_app
  SOURCES
    source/KestrelApplication.cpp
  LIBS ov_flow ov_engine ov_sound ov_foundation)

# Everything the game is made of, for the executable, tests and benchmarks.
add_library(ov_all INTERFACE)
target_link_libraries(ov_all INTERFACE ov_app)

add_executable(orbvault source/main.cpp)
target_link_libraries(orbvault PRIVATE ov_all)
orbvault_warnings(orbvault)
install(TARGETS orbvault RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
