# Our own code: strict warnings as errors; third-party headers come in as SYSTEM.
function(jib_strict target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
    -Wimplicit-fallthrough -Werror
    # GCC 12 reports false positives inside libstdc++'s string code and inlined third-party
    # headers at -O3 (GCC bug 105329 and kin); they are not ours to fix.
    -Wno-restrict -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread
    # Traces and replays must match from build to build.
    -ffp-contract=off)
  if(JIB_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

function(jib_library name)
  set(srcs ${ARGN})
  if(NOT srcs)
    # A layer whose folder is still empty builds as an empty library.
    set(empty "${CMAKE_BINARY_DIR}/empty_${name}.cpp")
    file(WRITE "${empty}" "// no sources yet\n")
    set(srcs "${empty}")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  jib_strict(${name})
endfunction()

# One GoogleTest executable per layer, registered with CTest.
function(jib_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} jib_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  jib_strict(${name})
  include(GoogleTest)
  # The test support library knows the build's content and source folders.
  gtest_discover_tests(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} DISCOVERY_TIMEOUT 60)
endfunction()
