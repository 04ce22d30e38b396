# Desktop integration: the desktop entry, the icon in the hicolor theme, the
# AppStream metainfo and the man page. The PNG icon is rendered from the SVG.

set(ORBVAULT_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(ORBVAULT_ICON_PNG ${CMAKE_BINARY_DIR}/share/icons/hicolor/256x256/apps/orbvault.png)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/share/icons/hicolor/256x256/apps)
add_custom_command(OUTPUT ${ORBVAULT_ICON_PNG}
  COMMAND ${RSVG_CONVERT} --format=png --width=256 --height=256 --output=${ORBVAULT_ICON_PNG}
          ${ORBVAULT_PACKAGING_DIR}/orbvault.svg
  DEPENDS ${ORBVAULT_PACKAGING_DIR}/orbvault.svg
  COMMENT "Rendering the application icon"
  VERBATIM)
add_custom_target(ov_icon ALL DEPENDS ${ORBVAULT_ICON_PNG})

install(FILES ${ORBVAULT_PACKAGING_DIR}/orbvault.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ORBVAULT_PACKAGING_DIR}/orbvault.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${ORBVAULT_ICON_PNG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES ${ORBVAULT_PACKAGING_DIR}/net.amberlantern.OrbVault.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${ORBVAULT_PACKAGING_DIR}/orbvault.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
