# Resources: the built pictures, sounds and music, and the desktop files.
orbvault_test(resources_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ResourcesTest.cpp
  LIBS ov_sound ov_foundation wx::gui)
target_compile_definitions(resources_tests PRIVATE
  ORBVAULT_RESOURCE_DIR="${ORBVAULT_SHARE_DIR}"
  ORBVAULT_RENDERED_DIR="${CMAKE_BINARY_DIR}/art/stored"
  ORBVAULT_ICON_PNG="${ORBVAULT_ICON_PNG}")
add_dependencies(resources_tests ov_resources ov_icon)

# The built sounds rendered and measured: levels, headroom, edges, the music's loop point.
orbvault_test(sound_listening_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SoundListeningTest.cpp
  LIBS ov_sound ov_foundation)
target_compile_definitions(sound_listening_test PRIVATE ORBVAULT_RESOURCE_DIR="${ORBVAULT_SHARE_DIR}")
add_dependencies(sound_listening_test ov_resources)

# The desktop files as installed: the validators Debian's tools run.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  add_test(NAME desktop_entry_valid COMMAND ${DESKTOP_FILE_VALIDATE} ${ORBVAULT_DESKTOP_FILE})
  set_tests_properties(desktop_entry_valid PROPERTIES FAIL_REGULAR_EXPRESSION "error|warning")
endif()
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  add_test(NAME appstream_metainfo_valid
    COMMAND ${APPSTREAMCLI} validate --pedantic --strict --no-net --explain ${ORBVAULT_METAINFO})
endif()
find_program(APPSTREAM_UTIL appstream-util)
if(APPSTREAM_UTIL)
  add_test(NAME appstream_util_valid COMMAND ${APPSTREAM_UTIL} validate --nonet ${ORBVAULT_METAINFO})
endif()
find_program(GROFF groff)
if(GROFF)
  # -ww turns on every warning; -z formats without output.
  add_test(NAME man_page_clean COMMAND ${GROFF} -man -ww -z ${ORBVAULT_MAN_PAGE})
  set_tests_properties(man_page_clean PROPERTIES FAIL_REGULAR_EXPRESSION "warning|error")
endif()
