// Fuzz target: the build list, scenes/build.json, which names the scenes the game can load. Each
// input is written into a copy of the content folder and read as the game reads it at start-up.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  jibfuzz::QuietLog();
  host::Resources::SetRoot(jibfuzz::ContentCopy());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  jibfuzz::WriteContentFile("scenes/build.json", std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<host::ContentError> errors;
  const std::optional<std::vector<host::SceneEntry>> list = host::ReadBuildList(errors);
  FUZZ_CHECK(list.has_value() == errors.empty());
  for (const host::ContentError& e : errors) FUZZ_CHECK(e.file == "scenes/build.json" && !e.message.empty());
  if (!list) return 0;
  // At least one scene; each a plain name that stays inside scenes/, none twice.
  FUZZ_CHECK(!list->empty());
  std::set<std::string> names;
  for (const host::SceneEntry& s : *list) {
    FUZZ_CHECK(!s.name.empty() && s.name.front() != '.');
    FUZZ_CHECK(s.name.find_first_of("/\\:") == std::string::npos);
    FUZZ_CHECK(s.path == "scenes/" + s.name);
    FUZZ_CHECK(names.insert(s.name).second);
  }
  return 0;
}
