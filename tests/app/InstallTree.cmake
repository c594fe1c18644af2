# cmake -DBUILD=<build dir> -DPREFIX=<empty prefix> -DAPP_ID=<id> -DSIZES=<icon sizes> -P InstallTree.cmake
# Installs the build into PREFIX, checks that the desktop application's files are there, and runs
# the installed binary's content check, which must read the installed content.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc})")
endif()

set(expected
  bin/jibstack
  bin/jibstack-webview.so
  share/jibstack/content/scenes/build.json
  share/jibstack/content/scenes/PlayLevel.json
  share/jibstack/content/Icons/jibstack.png
  share/applications/${APP_ID}.desktop
  share/metainfo/${APP_ID}.metainfo.xml
  share/icons/hicolor/scalable/apps/${APP_ID}.svg)
foreach(size ${SIZES})
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
foreach(f ${expected})
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "the install has no ${f}")
  endif()
endforeach()
file(GLOB sounds ${PREFIX}/share/jibstack/content/Audio/*/*.wav)
if(NOT sounds)
  message(FATAL_ERROR "the installed content has no generated sounds")
endif()

file(READ ${PREFIX}/share/applications/${APP_ID}.desktop desktop)
foreach(line "Exec=jibstack" "Icon=${APP_ID}" "Type=Application")
  string(FIND "${desktop}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the .desktop file lacks ${line}")
  endif()
endforeach()

execute_process(COMMAND ${PREFIX}/bin/jibstack --check-content RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed binary's content check failed (${rc}):\n${out}\n${err}")
endif()
string(FIND "${out}" "content OK: ${PREFIX}/share/jibstack/content" at)
if(at LESS 0)
  message(FATAL_ERROR "the installed binary did not check the installed content:\n${out}")
endif()

find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  execute_process(COMMAND ${APPSTREAMCLI} validate --no-net ${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the metainfo does not validate:\n${out}")
  endif()
endif()
message(STATUS "installed into ${PREFIX}")
