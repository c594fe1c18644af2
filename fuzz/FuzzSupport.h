#pragma once
// Shared by the fuzz targets: the check that turns a broken contract into a crash the fuzzer
// keeps, and the quiet log every target runs with (the parsers log on most inputs, and writing
// each line to the console would cost more than the parse).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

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

#ifdef JIB_FUZZ_CONTENT_DIR
// A copy of the built content folder for this run, for targets that write the file they read
// into it. Under TMPDIR, which tools/fuzz points into its run folder: a timed run skips the exit
// handler that removes it.
inline const std::filesystem::path& ContentCopy() {
  static const std::filesystem::path* folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "jib-fuzz-content-XXXXXX").string();
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
    auto* made = new std::filesystem::path(pattern);
    std::error_code ec;
    std::filesystem::copy(JIB_FUZZ_CONTENT_DIR, *made, std::filesystem::copy_options::recursive, ec);
    FUZZ_CHECK(!ec);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(*folder, ignored);
    });
    return made;
  }();
  return *folder;
}

// Puts text into file of the content copy. The old file is removed first: truncating a file in
// place makes ext4 flush it to disk on close, which would cost more than the parse.
inline void WriteContentFile(const std::string& relative, std::string_view text) {
  const std::filesystem::path file = ContentCopy() / relative;
  std::error_code ec;
  std::filesystem::remove(file, ec);
  std::FILE* out = std::fopen(file.c_str(), "wb");
  FUZZ_CHECK(out != nullptr);
  FUZZ_CHECK(std::fwrite(text.data(), 1, text.size(), out) == text.size());
  FUZZ_CHECK(std::fclose(out) == 0);
}
#endif

}  // namespace jibfuzz
