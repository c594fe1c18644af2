// Fuzz target: level files, the templates under Levels/ that carry a level's settings. Each input
// is built as "Levels/Level1.json" with the game's component types and the shipped templates, and
// a level that builds goes through the game's content rules. A level the rules pass must be one
// the game can pay: its hours at the highest wage a rank table may give fit the whole numbers the
// result panel counts in, and a timed level's clock is sound.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/content/ContentCheck.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "fuzz/FuzzSupport.h"
#include "game/GameContentRules.h"
#include "game/GameState.h"
#include "game/LevelData.h"
#include "game/PlayerData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  jibfuzz::QuietLog();
  RegisterGameTypes();
  AddGameContentRules();
  host::Resources::SetRoot(JIB_FUZZ_CONTENT_DIR);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  host::Runtime rt;
  std::vector<host::ContentError> errors;
  host::Object* root = host::BuildTemplateFromText(text, "Levels/Level1.json", rt.assetScene(), errors);
  FUZZ_CHECK((root != nullptr) == errors.empty());
  if (!root) return 0;
  host::RunContentRules("Levels/Level1.json", *root, errors);
  if (!errors.empty()) return 0;
  const LevelData* level = root->GetComponent<LevelData>();
  FUZZ_CHECK(level != nullptr);
  const double pay = static_cast<double>(level->jobHours) * PlayerData::kMaxWage;
  FUZZ_CHECK(std::isfinite(pay) && pay > 0 && pay < std::numeric_limits<int>::max());
  if (level->timed) {
    FUZZ_CHECK(level->maxTime > 0 && level->maxTime <= kMaxLevelSeconds);
    FUZZ_CHECK(level->bonusTimeCutoff >= 0 && level->bonusTimeCutoff <= level->maxTime);
  }
  return 0;
}
