# The fuzz build: included by the top-level CMakeLists.txt when JIB_FUZZ is on, before any target
# is made, so every library the fuzz targets link is instrumented alike.

if(NOT CMAKE_C_COMPILER_ID MATCHES "Clang" OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "JIB_FUZZ needs clang as both the C and the C++ compiler (libFuzzer ships with "
                      "clang); configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++, "
                      "or run tools/fuzz. Found C: ${CMAKE_C_COMPILER_ID}, C++: ${CMAKE_CXX_COMPILER_ID}")
endif()

# Normal variables shadow the cached options for this configure only, so turning JIB_FUZZ off
# again brings the tests and benchmarks back.
set(JIB_TESTS OFF)
set(JIB_BENCH OFF)
# A sanitizer build of its own already; JIB_SANITIZE's flags would only repeat these.
set(JIB_SANITIZE OFF)

# Undefined behaviour stops the run like a crash, so the fuzzer keeps the input that caused it.
# clang 14's function-type check emits object code its own assembler refuses inside coroutines
# ("Cannot represent a difference across sections"), so that one check is left out.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                    -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
# jib_strict's list carries GCC-only warning names (-Wno-stringop-overread, ...); clang would take
# each unknown name as an error under -Werror.
add_compile_options(-Wno-unknown-warning-option)

add_subdirectory(${CMAKE_CURRENT_LIST_DIR} ${CMAKE_BINARY_DIR}/fuzz)
