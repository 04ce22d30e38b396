# The settings file: arbitrary bytes as the store's file, loaded, written and reloaded.
orbvault_fuzz(settings_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SettingsFuzz.cpp
  LIBS ov_foundation
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/settings
  DICT ${CMAKE_CURRENT_SOURCE_DIR}/settings.dict)
