# cmake -DEXE=<jibstack> [-DSTRACE=<strace> "-DRUN=<wrapper;args>" "-DARGS=<args>"] -P NoBrowserLibraries.cmake
# The browser view's libraries (WebKitGTK, JavaScriptCore, GTK and the module that brings them)
# are not linked into EXE; with STRACE, a run of EXE with ARGS (under RUN, e.g. xvfb-run) that
# opens no page does not open them either. The libraries it does load are looked for too, so a
# check that saw nothing cannot pass.
set(browser "libwebkit2gtk|libjavascriptcoregtk|libgtk-3|jibstack-webview")

execute_process(COMMAND ldd ${EXE} RESULT_VARIABLE rc OUTPUT_VARIABLE linked ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT linked MATCHES "libSDL2")
  message(FATAL_ERROR "ldd ${EXE} failed (${rc}): ${err}")
endif()
if(linked MATCHES "(${browser})[^\n]*")
  message(FATAL_ERROR "${EXE} links the browser view: ${CMAKE_MATCH_0}")
endif()

if(STRACE)
  execute_process(COMMAND ${RUN} ${STRACE} -f -e trace=openat ${EXE} ${ARGS} RESULT_VARIABLE rc
    OUTPUT_VARIABLE out ERROR_VARIABLE opened)
  if(NOT rc EQUAL 0 OR NOT opened MATCHES "libSDL2[^\n]*= [0-9]")
    message(FATAL_ERROR "the traced run failed (${rc}):\n${out}\n${opened}")
  endif()
  if(opened MATCHES "[^\n]*(${browser})[^\n]*")
    message(FATAL_ERROR "a run that showed no page opened the browser view: ${CMAKE_MATCH_0}")
  endif()
endif()
