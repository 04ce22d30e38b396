# A settings save after a result, against writing the same bytes in place without a sync.
orbvault_bench(settings_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SettingsBench.cpp
  LIBS ov_foundation)
