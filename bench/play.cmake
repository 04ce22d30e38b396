# Play: a frame of the busiest level against an empty frame; needs a display.
orbvault_bench(play_frame_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FrameBench.cpp LIBS ov_all)
add_dependencies(play_frame_bench ov_resources)
