#pragma once
// What the content generators share: a generated file is written beside its place and renamed
// into it, so a build that stops halfway never leaves a truncated picture or sound behind.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace gen {

// tool names the generator in its error lines.
inline bool WriteAtomically(const char* tool, const std::filesystem::path& file, const std::string& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    std::fprintf(stderr, "%s: cannot create %s: %s\n", tool, file.parent_path().c_str(), ec.message().c_str());
    return false;
  }
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
      std::fprintf(stderr, "%s: cannot write %s\n", tool, tmp.c_str());
      return false;
    }
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    std::fprintf(stderr, "%s: cannot rename %s: %s\n", tool, tmp.c_str(), ec.message().c_str());
    return false;
  }
  return true;
}

}  // namespace gen
