// Component types of the level controller family: the controller, the rank-up panel and the
// pop-up markers, the level's prompts and their line.
#include "engine/core/TypeInfo.h"
#include "game/CostMarker.h"
#include "game/LevelController.h"
#include "game/LevelPrompts.h"
#include "game/PromptLine.h"
#include "game/RankUpController.h"

void RegisterLevelTypes() {
  host::RegisterType<LevelController>();
  host::RegisterType<RankUpController>();
  host::RegisterType<CostMarker>();
  host::RegisterType<LevelPrompts>();
  host::RegisterType<PromptLine>();
}
