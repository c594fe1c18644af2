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

jib_generate_content(jib_ground_textures TOOL jib_groundtex EXTENSION png
  COMMENT "Drawing the ground's pictures into ${JIB_CONTENT_DIR}/Textures" RESOURCES ${JIB_GROUND_TEXTURES})
