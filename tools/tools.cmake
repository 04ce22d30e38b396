# Maintainers' tools, built with the game and left out of its packages.
#   orbvault-replay FILE   checks a recording of play and prints what it holds
add_executable(orbvault-replay ${CMAKE_CURRENT_LIST_DIR}/ReplayTool.cpp)
target_link_libraries(orbvault-replay PRIVATE ov_core)
orbvault_warnings(orbvault-replay)
