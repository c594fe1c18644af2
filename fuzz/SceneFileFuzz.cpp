// Fuzz target: scene and template files, the object trees every scene, prefab and level is built
// from. Each input is built as a template from memory and, written into a copy of the content
// folder, as a scene; both with every game component type registered and the shipped templates
// at hand, so template instances, overrides and references resolve as in the game.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "fuzz/FuzzSupport.h"
#include "game/GameState.h"

namespace {

// A build succeeds exactly when it reports nothing, and every report names a file.
void CheckReports(bool built, const std::vector<host::ContentError>& errors) {
  FUZZ_CHECK(built == errors.empty());
  for (const host::ContentError& e : errors) FUZZ_CHECK(!e.file.empty() && !e.message.empty());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  jibfuzz::QuietLog();
  RegisterGameTypes();
  host::Resources::SetRoot(jibfuzz::ContentCopy());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  {
    host::Runtime rt;
    std::vector<host::ContentError> errors;
    host::Object* root = host::BuildTemplateFromText(text, "Prefabs/Fuzz.json", rt.assetScene(), errors);
    CheckReports(root != nullptr, errors);
    if (root) FUZZ_CHECK(root->transform().parent() == nullptr);
  }
  {
    jibfuzz::WriteContentFile("scenes/Fuzz.json", text);
    host::Runtime rt;
    host::Scene staged(&rt, "Fuzz", -1, host::Scene::Kind::Asset);
    std::vector<host::ContentError> errors;
    const bool built = host::BuildScene("scenes/Fuzz", staged, errors, "Fuzz");
    CheckReports(built, errors);
    // A failed file leaves nothing behind.
    if (!built) FUZZ_CHECK(staged.RootObjects().empty());
  }
  return 0;
}
