# The game as a desktop application: the launcher entry, its icon in the hicolor theme's sizes
# (rasterised from the one SVG at build time by rsvg-convert, package librsvg2-bin), the AppStream
# metainfo, and `cmake --install` rules that put them, the binary and the content under the prefix:
#
#   <prefix>/bin/jibstack
#   <prefix>/bin/jibstack-webview.so                      (the browser view, loaded beside the binary)
#   <prefix>/share/jibstack/content/...                  (the binary looks here first)
#   <prefix>/share/applications/org.jibstack.Jibstack.desktop
#   <prefix>/share/metainfo/org.jibstack.Jibstack.metainfo.xml
#   <prefix>/share/icons/hicolor/scalable/apps/org.jibstack.Jibstack.svg
#   <prefix>/share/icons/hicolor/<N>x<N>/apps/org.jibstack.Jibstack.png
#
# Included by the top-level CMakeLists.txt after app/.
include(GNUInstallDirs)
find_program(JIB_RSVG_CONVERT rsvg-convert REQUIRED)

set(JIB_APP_ID org.jibstack.Jibstack)
set(JIB_ICON_SVG ${CMAKE_CURRENT_LIST_DIR}/jibstack.svg)
set(JIB_ICON_SIZES 16 24 32 48 64 128 256 512)
# The window's own icon, among the content's pictures ("Icons/jibstack").
set(JIB_WINDOW_ICON ${JIB_CONTENT_DIR}/Icons/jibstack.png)

set(_jib_icon_files "")
foreach(size ${JIB_ICON_SIZES})
  set(png ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/${JIB_APP_ID}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps
    COMMAND ${JIB_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${JIB_ICON_SVG}
    DEPENDS ${JIB_ICON_SVG}
    COMMENT "Rasterising the ${size} px icon"
    VERBATIM)
  list(APPEND _jib_icon_files ${png})
endforeach()
add_custom_command(
  OUTPUT ${JIB_WINDOW_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${JIB_CONTENT_DIR}/Icons
  COMMAND ${JIB_RSVG_CONVERT} --width 128 --height 128 --output ${JIB_WINDOW_ICON} ${JIB_ICON_SVG}
  DEPENDS ${JIB_ICON_SVG}
  COMMENT "Rasterising the window icon"
  VERBATIM)
add_custom_target(jib_icons ALL DEPENDS ${_jib_icon_files} ${JIB_WINDOW_ICON})
add_dependencies(jib_icons jib_content)
add_dependencies(jibstack jib_icons)

install(TARGETS jibstack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The binary loads its browser view from its own folder only, so the module goes there too.
install(TARGETS jibstack_webview LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR})
# The SVG sources stay behind: the game reads the pictures made from them.
install(DIRECTORY ${JIB_CONTENT_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/jibstack/content PATTERN "*.svg" EXCLUDE)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${JIB_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${JIB_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${JIB_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${JIB_APP_ID}.svg)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

if(JIB_TESTS)
  # An install into a fresh prefix holds every file above, and the installed binary runs from
  # there on the installed content.
  add_test(NAME install.tree COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DPREFIX=${CMAKE_BINARY_DIR}/install-test
    -DAPP_ID=${JIB_APP_ID} "-DSIZES=${JIB_ICON_SIZES}" -P ${PROJECT_SOURCE_DIR}/tests/app/InstallTree.cmake)
  set_tests_properties(install.tree PROPERTIES TIMEOUT 120)
endif()
