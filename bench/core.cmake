# Game-core benchmarks; Box2D is only the baseline of the broadphase comparison.
#   cmake --build <build> --target core_bench && <build>/bin/core_bench
find_package(box2d QUIET)
if(TARGET box2d::box2d)
  orbvault_bench(core_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CoreBench.cpp LIBS ov_core box2d::box2d)
endif()
# Recordings of play: a ten-minute replay against its simulated time, and the cost of recording.
orbvault_bench(recording_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RecordingBench.cpp LIBS ov_core)
