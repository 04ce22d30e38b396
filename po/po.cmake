# Catalogues: every po/<lang>.po listed in po/LINGUAS compiled into share/locale/<lang>/LC_MESSAGES/
# orbvault.mo, where the game (and gettext) look for them, in the build tree as in the install tree.
find_program(MSGFMT msgfmt)
if(NOT MSGFMT)
  message(FATAL_ERROR "msgfmt not found: install gettext (scripts/common.sh)")
endif()

set(ORBVAULT_PO_DIR ${CMAKE_SOURCE_DIR}/po)
file(STRINGS ${ORBVAULT_PO_DIR}/LINGUAS ORBVAULT_LANGUAGES REGEX "^[^#]")
set(ORBVAULT_LOCALE_DIR ${CMAKE_BINARY_DIR}/share/locale)
set(ORBVAULT_CATALOGUES "")
foreach(lang IN LISTS ORBVAULT_LANGUAGES)
  set(out ${ORBVAULT_LOCALE_DIR}/${lang}/LC_MESSAGES/orbvault.mo)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ORBVAULT_LOCALE_DIR}/${lang}/LC_MESSAGES
    COMMAND ${MSGFMT} --check --output-file=${out} ${ORBVAULT_PO_DIR}/${lang}.po
    DEPENDS ${ORBVAULT_PO_DIR}/${lang}.po
    COMMENT "Compiling the ${lang} catalogue"
    VERBATIM)
  list(APPEND ORBVAULT_CATALOGUES ${out})
endforeach()
add_custom_target(ov_catalogues ALL DEPENDS ${ORBVAULT_CATALOGUES})
