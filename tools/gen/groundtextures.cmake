# The ground's surface pictures (grass, gravel, concrete, asphalt), drawn at build time into the
# build's content folder (never stored in the repository). Included by tools/CMakeLists.txt.

# Every picture the generator draws, as resource paths. groundtex refuses a list that differs
# from its own catalogue, so adding a picture means adding it in both places.
set(JIB_GROUND_TEXTURES
  Textures/Ground/Grass
  Textures/Ground/Gravel
  Textures/Ground/Concrete
  Textures/Ground/Asphalt
)

# A build-machine tool like the others here: compiled for the machine doing the build and never
# linked into the game.
add_executable(jib_groundtex ${CMAKE_CURRENT_LIST_DIR}/groundtex.cpp)
target_include_directories(jib_groundtex PRIVATE ${PROJECT_SOURCE_DIR})
jib_strict(jib_groundtex)
target_include_directories(jib_groundtex SYSTEM PRIVATE ${STB_INCLUDE_DIR})
target_compile_definitions(jib_groundtex PRIVATE STB_IMAGE_WRITE_IMPLEMENTATION STB_IMAGE_WRITE_STATIC)

set(_jib_ground_texture_files "")
foreach(picture ${JIB_GROUND_TEXTURES})
  list(APPEND _jib_ground_texture_files "${JIB_CONTENT_DIR}/${picture}.png")
endforeach()

add_custom_command(
  OUTPUT ${_jib_ground_texture_files}
  COMMAND jib_groundtex ${JIB_CONTENT_DIR} ${JIB_GROUND_TEXTURES}
  DEPENDS jib_groundtex
  COMMENT "Drawing the ground's pictures into ${JIB_CONTENT_DIR}/Textures"
  VERBATIM)
add_custom_target(jib_ground_textures ALL DEPENDS ${_jib_ground_texture_files})

# Wired once the whole tree is read, after the authored content is copied and before anything
# that reads the pictures.
function(jib_wire_ground_textures)
  if(TARGET jib_content)
    add_dependencies(jib_ground_textures jib_content)
  endif()
  foreach(consumer jibstack jib_test_support)
    if(TARGET ${consumer})
      add_dependencies(${consumer} jib_ground_textures)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL jib_wire_ground_textures)
