# The kit's pictures (the badges, the badge placeholder, the sign-in button), drawn at build time
# into the build's content folder (never stored in the repository). Included by tools/CMakeLists.txt.

# Every picture the generator draws, as resource paths. kitpics refuses a list that differs from
# its own catalogue, so adding a picture means adding it in both places.
set(JIB_KIT_PICTURES
  Sprites/Badges/Placeholder
  Sprites/Badges/apprenticeLevelsCompleted
  Sprites/Badges/masterLevelsCompleted
  Sprites/Badges/gameMastered
  Sprites/Kit/LumbrixButton
)

# A build-machine tool, like the sound synthesiser: compiled for the machine doing the build and
# never linked into the game. The stb_image_write implementation lives in it alone.
add_executable(jib_kitpics ${CMAKE_CURRENT_LIST_DIR}/kitpics.cpp)
target_include_directories(jib_kitpics PRIVATE ${PROJECT_SOURCE_DIR})
jib_strict(jib_kitpics)
target_include_directories(jib_kitpics SYSTEM PRIVATE ${STB_INCLUDE_DIR})
target_compile_definitions(jib_kitpics PRIVATE STB_IMAGE_WRITE_IMPLEMENTATION STB_IMAGE_WRITE_STATIC)

set(_jib_kit_picture_files "")
foreach(picture ${JIB_KIT_PICTURES})
  list(APPEND _jib_kit_picture_files "${JIB_CONTENT_DIR}/${picture}.png")
endforeach()

add_custom_command(
  OUTPUT ${_jib_kit_picture_files}
  COMMAND jib_kitpics ${JIB_CONTENT_DIR} ${JIB_KIT_PICTURES}
  DEPENDS jib_kitpics
  COMMENT "Drawing the kit's pictures into ${JIB_CONTENT_DIR}/Sprites"
  VERBATIM)
add_custom_target(jib_kit_pictures ALL DEPENDS ${_jib_kit_picture_files})

# app/ and tests/ are added after tools/: wire the pictures once the whole tree is read, after the
# authored content is copied and before anything that reads them.
function(jib_wire_kit_pictures)
  if(TARGET jib_content)
    add_dependencies(jib_kit_pictures jib_content)
  endif()
  foreach(consumer jibstack jib_test_support)
    if(TARGET ${consumer})
      add_dependencies(${consumer} jib_kit_pictures)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL jib_wire_kit_pictures)
