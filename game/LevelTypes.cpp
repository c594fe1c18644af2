// Component types of the level controller family: the controller, the rank-up panel and the
// pop-up markers, the level's prompts and their line, the on-screen sticks and the replay controls.
#include "engine/core/TypeInfo.h"
#include "game/CostMarker.h"
#include "game/LevelController.h"
#include "game/LevelPrompts.h"
#include "game/OnScreenSticks.h"
#include "game/PromptLine.h"
#include "game/RankUpController.h"
#include "game/Replays.h"

void RegisterLevelTypes() {
  host::RegisterType<LevelController>();
  host::RegisterType<RankUpController>();
  host::RegisterType<CostMarker>();
  host::RegisterType<LevelPrompts>();
  host::RegisterType<PromptLine>();
  host::RegisterType<OnScreenSticks>();
  host::RegisterType<ReplayControls>();
}
