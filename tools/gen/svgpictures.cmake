# The game's pictures, authored as SVG under content/Sprites/ (text an artist edits and a reviewer
# diffs) and rasterised at build time into the build's content folder as PNGs of the same path, so
# content names them as "Sprites/..." like any other picture. Each SVG's own width and height give
# the pixel size. Included by tools/CMakeLists.txt.

find_program(JIB_RSVG_CONVERT rsvg-convert REQUIRED)

file(GLOB_RECURSE _jib_svg_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/Sprites/*.svg)

set(_jib_svg_pictures "")
foreach(svg ${_jib_svg_sources})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/content ${svg})
  string(REGEX REPLACE "\\.svg$" ".png" rel_png ${rel})
  set(png ${JIB_CONTENT_DIR}/${rel_png})
  get_filename_component(png_dir ${png} DIRECTORY)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${png_dir}
    COMMAND ${JIB_RSVG_CONVERT} --format=png --output=${png} ${svg}
    DEPENDS ${svg}
    COMMENT "Rasterising ${rel}"
    VERBATIM)
  list(APPEND _jib_svg_pictures ${png})
endforeach()
add_custom_target(jib_svg_pictures ALL DEPENDS ${_jib_svg_pictures})

jib_wire_generated_content(jib_svg_pictures)
