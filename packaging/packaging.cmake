# Desktop integration and every install rule: the binary, its resources, the desktop entry, the
# icon in the hicolor theme, the AppStream metainfo, the man page, the licence and copyright.
#
# The binary and the resources go to the configured install folders (Debian's games layout is
# -DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_DATADIR=share/games); what a desktop looks up (the
# desktop entry, icons, metainfo, man page, documentation) always goes to its freedesktop place under
# the data root, share/, never under share/games.

set(ORBVAULT_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(ORBVAULT_APP_ID net.amberlantern.OrbVault)
set(ORBVAULT_HOMEPAGE ${PROJECT_HOMEPAGE_URL})

# The icon at every size the window manager and the hicolor theme ask for; ORBVAULT_ICON_PNG is the
# largest.
set(ORBVAULT_ICON_SIZES 16 32 48 64 128 256)
set(ORBVAULT_ICON_PNGS "")
foreach(size IN LISTS ORBVAULT_ICON_SIZES)
  set(png ${CMAKE_BINARY_DIR}/share/icons/hicolor/${size}x${size}/apps/orbvault.png)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/share/icons/hicolor/${size}x${size}/apps)
  add_custom_command(OUTPUT ${png}
    COMMAND ${RSVG_CONVERT} --format=png --width=${size} --height=${size} --output=${png}
            ${ORBVAULT_PACKAGING_DIR}/orbvault.svg
    DEPENDS ${ORBVAULT_PACKAGING_DIR}/orbvault.svg
    COMMENT "Rendering the application icon at ${size} x ${size}"
    VERBATIM)
  list(APPEND ORBVAULT_ICON_PNGS ${png})
  set(ORBVAULT_ICON_PNG ${png})
endforeach()
add_custom_target(ov_icon ALL DEPENDS ${ORBVAULT_ICON_PNGS})

# The version, the homepage and the installed paths are written into the man page and the metainfo.
set(ORBVAULT_RESOURCES_FULL_DIR ${CMAKE_INSTALL_FULL_DATADIR}/orbvault)
set(ORBVAULT_DOC_FULL_DIR ${CMAKE_INSTALL_FULL_DATAROOTDIR}/doc/orbvault)
set(ORBVAULT_METAINFO ${CMAKE_BINARY_DIR}/share/metainfo/${ORBVAULT_APP_ID}.metainfo.xml)
set(ORBVAULT_MAN_PAGE ${CMAKE_BINARY_DIR}/share/man/man6/orbvault.6)
# The desktop entry and the metainfo carry every language of the catalogues, merged by msgfmt.
set(ORBVAULT_DESKTOP_FILE ${CMAKE_BINARY_DIR}/share/applications/${ORBVAULT_APP_ID}.desktop)
set(ORBVAULT_PO_FILES "")
foreach(lang IN LISTS ORBVAULT_LANGUAGES)
  list(APPEND ORBVAULT_PO_FILES ${ORBVAULT_PO_DIR}/${lang}.po)
endforeach()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/share/applications ${CMAKE_BINARY_DIR}/share/metainfo)
add_custom_command(OUTPUT ${ORBVAULT_DESKTOP_FILE}
  COMMAND ${MSGFMT} --desktop --template=${ORBVAULT_PACKAGING_DIR}/${ORBVAULT_APP_ID}.desktop
          -d ${ORBVAULT_PO_DIR} --output-file=${ORBVAULT_DESKTOP_FILE}
  DEPENDS ${ORBVAULT_PACKAGING_DIR}/${ORBVAULT_APP_ID}.desktop ${ORBVAULT_PO_FILES} ${ORBVAULT_PO_DIR}/LINGUAS
  COMMENT "Merging the translations into the desktop entry"
  VERBATIM)
set(metainfo_english ${CMAKE_BINARY_DIR}/packaging/${ORBVAULT_APP_ID}.metainfo.xml)
configure_file(${ORBVAULT_PACKAGING_DIR}/${ORBVAULT_APP_ID}.metainfo.xml.in ${metainfo_english} @ONLY)
add_custom_command(OUTPUT ${ORBVAULT_METAINFO}
  COMMAND ${MSGFMT} --xml --template=${metainfo_english} -d ${ORBVAULT_PO_DIR} --output-file=${ORBVAULT_METAINFO}
  DEPENDS ${metainfo_english} ${ORBVAULT_PO_FILES} ${ORBVAULT_PO_DIR}/LINGUAS
  COMMENT "Merging the translations into the metainfo"
  VERBATIM)
add_custom_target(ov_desktop_files ALL DEPENDS ${ORBVAULT_DESKTOP_FILE} ${ORBVAULT_METAINFO})
configure_file(${ORBVAULT_PACKAGING_DIR}/orbvault.6.in ${ORBVAULT_MAN_PAGE} @ONLY)
# The man page in every language of the catalogues: po4a puts each paragraph's translation in place of
# the English one (an untranslated paragraph stays English), then the version and paths are written in.
find_program(PO4A_TRANSLATE po4a-translate)
if(NOT PO4A_TRANSLATE)
  message(FATAL_ERROR "po4a-translate not found: install po4a (scripts/common.sh)")
endif()
set(ORBVAULT_MAN_PAGES "")
foreach(lang IN LISTS ORBVAULT_LANGUAGES)
  set(translated_in ${CMAKE_BINARY_DIR}/packaging/man/${lang}/orbvault.6.in)
  set(page ${CMAKE_BINARY_DIR}/share/man/${lang}/man6/orbvault.6)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/man/${lang}
            ${CMAKE_BINARY_DIR}/share/man/${lang}/man6
    COMMAND ${PO4A_TRANSLATE} -f man -M UTF-8 -L UTF-8 -k 0 -m ${ORBVAULT_PACKAGING_DIR}/orbvault.6.in
            -p ${ORBVAULT_PO_DIR}/${lang}.po -l ${translated_in}
    COMMAND ${CMAKE_COMMAND} -DIN=${translated_in} -DOUT=${page} -DPROJECT_VERSION=${PROJECT_VERSION}
            -DORBVAULT_RESOURCES_FULL_DIR=${ORBVAULT_RESOURCES_FULL_DIR} -DORBVAULT_DOC_FULL_DIR=${ORBVAULT_DOC_FULL_DIR}
            -P ${ORBVAULT_PACKAGING_DIR}/configure-man.cmake
    DEPENDS ${ORBVAULT_PACKAGING_DIR}/orbvault.6.in ${ORBVAULT_PO_DIR}/${lang}.po
            ${ORBVAULT_PACKAGING_DIR}/configure-man.cmake
    COMMENT "Translating the man page into ${lang}"
    VERBATIM)
  list(APPEND ORBVAULT_MAN_PAGES ${page})
endforeach()
add_custom_target(ov_man_pages ALL DEPENDS ${ORBVAULT_MAN_PAGES})

# orbvault_install_layout(EXECUTABLE target BINDIR dir DATADIR dir DATAROOTDIR dir
#                         [COMPONENT name] [EXCLUDE_FROM_ALL])
# The install rules of one layout; the suite installs a second layout of its own this way.
function(orbvault_install_layout)
  cmake_parse_arguments(L "EXCLUDE_FROM_ALL" "EXECUTABLE;BINDIR;DATADIR;DATAROOTDIR;COMPONENT" "" ${ARGN})
  set(opts "")
  if(L_COMPONENT)
    list(APPEND opts COMPONENT ${L_COMPONENT})
  endif()
  if(L_EXCLUDE_FROM_ALL)
    list(APPEND opts EXCLUDE_FROM_ALL)
  endif()
  if(TARGET ${L_EXECUTABLE})
    install(TARGETS ${L_EXECUTABLE} RUNTIME DESTINATION ${L_BINDIR} ${opts})
  endif()
  install(FILES ${ORBVAULT_RESOURCE_FILES} DESTINATION ${L_DATADIR}/orbvault ${opts})
  foreach(lang IN LISTS ORBVAULT_LANGUAGES)
    install(FILES ${ORBVAULT_LOCALE_DIR}/${lang}/LC_MESSAGES/orbvault.mo
            DESTINATION ${L_DATAROOTDIR}/locale/${lang}/LC_MESSAGES ${opts})
    foreach(name IN LISTS ORBVAULT_WORD_PICTURES ORBVAULT_CARD_PICTURES)
      install(FILES ${ORBVAULT_SHARE_DIR}/${lang}/${name}.png DESTINATION ${L_DATADIR}/orbvault/${lang} ${opts})
    endforeach()
  endforeach()
  install(FILES ${ORBVAULT_DESKTOP_FILE} DESTINATION ${L_DATAROOTDIR}/applications ${opts})
  install(FILES ${ORBVAULT_PACKAGING_DIR}/orbvault.svg DESTINATION ${L_DATAROOTDIR}/icons/hicolor/scalable/apps ${opts})
  foreach(size IN LISTS ORBVAULT_ICON_SIZES)
    install(FILES ${CMAKE_BINARY_DIR}/share/icons/hicolor/${size}x${size}/apps/orbvault.png
            DESTINATION ${L_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps ${opts})
  endforeach()
  install(FILES ${ORBVAULT_METAINFO} DESTINATION ${L_DATAROOTDIR}/metainfo ${opts})
  install(FILES ${ORBVAULT_MAN_PAGE} DESTINATION ${L_DATAROOTDIR}/man/man6 ${opts})
  foreach(lang IN LISTS ORBVAULT_LANGUAGES)
    install(FILES ${CMAKE_BINARY_DIR}/share/man/${lang}/man6/orbvault.6 DESTINATION ${L_DATAROOTDIR}/man/${lang}/man6 ${opts})
  endforeach()
  # MIT asks for the notice with every copy; the copyright file also carries the font's OFL notice.
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${ORBVAULT_PACKAGING_DIR}/copyright
          DESTINATION ${L_DATAROOTDIR}/doc/orbvault ${opts})
endfunction()
