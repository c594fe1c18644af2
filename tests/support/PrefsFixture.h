#pragma once
// PrefsFixture: a unique temporary folder for preference store files, removed with everything in
// it when the fixture goes. Tests and benchmarks open real SQLite files in it.

#include <filesystem>
#include <string>
#include <string_view>

namespace jibtest {

class PrefsFixture {
 public:
  // Creates <temp dir>/jib-prefs-XXXXXX; throws std::system_error when it cannot.
  PrefsFixture();
  ~PrefsFixture();
  PrefsFixture(const PrefsFixture&) = delete;
  PrefsFixture& operator=(const PrefsFixture&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  // A path inside the folder; nothing is created there.
  std::filesystem::path StorePath(std::string_view name = "prefs.sqlite3") const;

  // Whole-file helpers for planting and inspecting store files; they throw on I/O errors.
  static std::string ReadBytes(const std::filesystem::path& path);
  static void WriteBytes(const std::filesystem::path& path, std::string_view bytes);

 private:
  std::filesystem::path folder_;
};

}  // namespace jibtest
