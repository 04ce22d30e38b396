# The application object and the executable.
orbvault_library(ov_app
  SOURCES
    KestrelApplication.cpp
  LIBS ov_flow ov_menus ov_engine ov_sound ov_platform ov_foundation)
# The binary finds its resources through the install folders it is configured with.
set(ORBVAULT_INSTALL_DEFINITIONS
  ORBVAULT_INSTALL_BINDIR="${CMAKE_INSTALL_BINDIR}"
  ORBVAULT_INSTALL_DATADIR="${CMAKE_INSTALL_DATADIR}"
  ORBVAULT_INSTALL_FULL_DATADIR="${CMAKE_INSTALL_FULL_DATADIR}"
  ORBVAULT_INSTALL_DATAROOTDIR="${CMAKE_INSTALL_DATAROOTDIR}"
  ORBVAULT_INSTALL_FULL_DATAROOTDIR="${CMAKE_INSTALL_FULL_DATAROOTDIR}")
target_compile_definitions(ov_app PRIVATE ${ORBVAULT_INSTALL_DEFINITIONS})

# Everything the game is made of, for the executable, tests and benchmarks.
add_library(ov_all INTERFACE)
target_link_libraries(ov_all INTERFACE ov_app)

add_executable(orbvault ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(orbvault PRIVATE ov_all)
# Only the libraries the game calls are loaded with it: SDL and FluidSynth, which it opens when it
# first needs them, are left out, and so is any other that nothing calls.
target_link_options(orbvault PRIVATE LINKER:--as-needed)
orbvault_warnings(orbvault)
