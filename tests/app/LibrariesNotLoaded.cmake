# cmake -DEXE=<jibstack> -DLIBS=<regex> [-DSTRACE=<strace> "-DRUN=<wrapper;args>" "-DARGS=<args>"]
#   -P LibrariesNotLoaded.cmake
# Libraries the binary loads only when a run needs them (LIBS, e.g. the browser view's or the web
# client's) are not linked into EXE; with STRACE, a run of EXE with ARGS (under RUN, e.g.
# xvfb-run) that needs none of them does not open them either. The libraries it does load are
# looked for too, so a check that saw nothing cannot pass.

execute_process(COMMAND ldd ${EXE} RESULT_VARIABLE rc OUTPUT_VARIABLE linked ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT linked MATCHES "libSDL2")
  message(FATAL_ERROR "ldd ${EXE} failed (${rc}): ${err}")
endif()
if(linked MATCHES "(${LIBS})[^\n]*")
  message(FATAL_ERROR "${EXE} links what it should load on use: ${CMAKE_MATCH_0}")
endif()

if(STRACE)
  execute_process(COMMAND ${RUN} ${STRACE} -f -e trace=openat ${EXE} ${ARGS} RESULT_VARIABLE rc
    OUTPUT_VARIABLE out ERROR_VARIABLE opened)
  if(NOT rc EQUAL 0 OR NOT opened MATCHES "libSDL2[^\n]*= [0-9]")
    message(FATAL_ERROR "the traced run failed (${rc}):\n${out}\n${opened}")
  endif()
  if(opened MATCHES "[^\n]*(${LIBS})[^\n]*")
    message(FATAL_ERROR "the run opened what it did not need: ${CMAKE_MATCH_0}")
  endif()
endif()
