# Desktop integration and the Debian package:
#   cmake --install build/release              program, zyr tool, menu entry, icons, MIME types
#   cpack --config build/release/CPackConfig.cmake   a .deb for Debian 12
set(PELMORA_RESOURCES ${PROJECT_SOURCE_DIR}/src/resources)
set(PELMORA_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/pelmora)

install(FILES ${PELMORA_RESOURCES}/desktop/pelmora.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PELMORA_RESOURCES}/desktop/pelmora-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME pelmora.xml)
install(FILES ${PELMORA_RESOURCES}/icons/pelmora.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PELMORA_RESOURCES}/icons/video-x-zyr.svg
              ${PELMORA_RESOURCES}/icons/application-x-pelmora-list.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes)
install(FILES ${PROJECT_SOURCE_DIR}/docs/user-guide.md DESTINATION ${PELMORA_DOCDIR} OPTIONAL)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images DESTINATION ${PELMORA_DOCDIR} OPTIONAL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelmora)
set(CPACK_PACKAGE_VENDOR "Pelmora developers")
set(CPACK_PACKAGE_CONTACT "Pelmora developers <pelmora@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Viewer for ZYR animation files")
set(CPACK_PACKAGE_DESCRIPTION
    "Browse folders for ZYR animations, collect them into play lists and watch them,\n with per-entry background colours and JPEG export of the frame shown.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded as plugins, so the shared-library scan cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-ipafont-gothic")
set(CPACK_STRIP_FILES ON)
include(CPack)
