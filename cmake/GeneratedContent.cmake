# Content made at build time into the build's content folder (never stored in the repository).

# Orders target after the authored content is copied and before anything that reads the content.
# Deferred to the end of the tree: app/ and tests/ are added after tools/.
function(jib_wire_generated_content target)
  # A deferred call's arguments are read when it runs: EVAL puts the target's name in now.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _jib_wire_generated_content [[${target}]])")
endfunction()
function(_jib_wire_generated_content target)
  if(TARGET jib_content)
    add_dependencies(${target} jib_content)
  endif()
  foreach(consumer jibstack jib_test_support)
    if(TARGET ${consumer})
      add_dependencies(${consumer} ${target})
    endif()
  endforeach()
endfunction()

# jib_generate_content(TARGET TOOL tool EXTENSION ext COMMENT text RESOURCES path...): one run of
# a build-machine tool, given the content folder and the resource paths, writes each
# <content>/<path>.<ext>; TARGET builds them by default and is wired like any generated content.
function(jib_generate_content target)
  cmake_parse_arguments(GEN "" "TOOL;EXTENSION;COMMENT" "RESOURCES" ${ARGN})
  set(files "")
  foreach(resource ${GEN_RESOURCES})
    list(APPEND files "${JIB_CONTENT_DIR}/${resource}.${GEN_EXTENSION}")
  endforeach()
  add_custom_command(
    OUTPUT ${files}
    COMMAND ${GEN_TOOL} ${JIB_CONTENT_DIR} ${GEN_RESOURCES}
    DEPENDS ${GEN_TOOL}
    COMMENT "${GEN_COMMENT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${files})
  jib_wire_generated_content(${target})
endfunction()
