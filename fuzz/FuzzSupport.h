#pragma once
// Shared by the fuzz targets: the check that turns a broken contract into a crash the fuzzer
// keeps, and the quiet log every target runs with (the parsers log on most inputs, and writing
// each line to the console would cost more than the parse).

#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"

// A contract of the code under test that an input broke: report it and stop, so libFuzzer saves
// the input as a crash.
#define FUZZ_CHECK(cond)                                                                     \
  do {                                                                                       \
    if (!(cond)) {                                                                           \
      std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #cond);     \
      std::abort();                                                                          \
    }                                                                                        \
  } while (0)

namespace jibfuzz {

// Console output off; the lines are still formatted, as in the game.
inline void QuietLog() { host::log::SetConsole(false); }

}  // namespace jibfuzz
