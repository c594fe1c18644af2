/*
 * Makes a folder of its own for each fixture, deletes it at the end, and reads or writes whole
 * files as raw bytes, turning failures into std::system_error.
 */
#include "tests/support/PrefsFixture.h"

#include <stdlib.h>

#include <cerrno>
#include <fstream>
#include <system_error>

namespace jibtest {
namespace fs = std::filesystem;

PrefsFixture::PrefsFixture() {
  std::string pattern = (fs::temp_directory_path() / "jib-prefs-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "cannot create a temporary folder");
  }
  folder_ = pattern;
}

PrefsFixture::~PrefsFixture() {
  std::error_code ec;
  fs::remove_all(folder_, ec);  // Best effort: a left-over temp folder is no test failure.
}

// Pass a relative name: with an absolute one, operator/ drops folder_ and returns the name alone.
fs::path PrefsFixture::StorePath(std::string_view name) const { return folder_ / fs::path(name); }

std::string PrefsFixture::ReadBytes(const fs::path& path) {
  // Opening at the end makes tellg give the size; an empty file yields an empty string.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string bytes;
  if (in) {
    bytes.resize(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  if (!in) throw std::system_error(errno, std::generic_category(), "cannot read " + path.string());
  return bytes;
}

void PrefsFixture::WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::system_error(errno, std::generic_category(), "cannot write " + path.string());
}

}  // namespace jibtest
