# What `cmake --install` puts beside the executable so desktops find Vintaro: the launcher, the
# icons and the AppStream metainfo, under the usual freedesktop folders of the prefix. On
# Windows the same sources get their icon, manifest and version resource from Windows.cmake.
#
# The name and the version come from project() alone; the launcher and the metainfo are
# configured from templates in resources/ and carry the application's id in their file names,
# as AppStream expects.
include(GNUInstallDirs)

# The reverse-DNS id: the launcher's file name, the metainfo's <id> and its file name, and the
# icon's name (the skin program, tools/skin/, names the icon's files after it).
set(VINTARO_APP_ID org.vintaro.vintaro)
# The date of the release named by PROJECT_VERSION; set anew with each new version.
set(VINTARO_RELEASE_DATE 2026-12-17)

# The running program names its launcher, so desktops (Wayland's among them) match its window
# to the launcher's name and icon (app/Startup.cpp).
target_compile_definitions(vintaro_core PUBLIC VINTARO_APP_ID="${VINTARO_APP_ID}")

set(VINTARO_DESKTOP_FILE ${PROJECT_BINARY_DIR}/desktop/${VINTARO_APP_ID}.desktop)
set(VINTARO_METAINFO_FILE ${PROJECT_BINARY_DIR}/desktop/${VINTARO_APP_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/resources/vintaro.desktop.in ${VINTARO_DESKTOP_FILE} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/vintaro.metainfo.xml.in ${VINTARO_METAINFO_FILE}
  @ONLY)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/Windows.cmake)
else()
  install(FILES ${VINTARO_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  # The icon theme's folders as they are: a PNG of each size and the scalable SVG, named by
  # the application's id (vintaro-skin draws them).
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/icons/hicolor
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
  install(FILES ${VINTARO_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()
