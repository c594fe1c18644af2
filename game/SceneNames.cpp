#include "game/SceneNames.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
// LevelController.h reads Toggle.h, which needs the complete ToggleGroup first.
#include "engine/ui/ToggleGroup.h"
#include "game/LevelController.h"

LevelController* FindLevelController() {
  host::Runtime* rt = host::Runtime::Current();
  if (!rt) return nullptr;
  host::Object* holder = rt->Find(ObjectNames::kLevelController);
  return holder ? holder->GetComponent<LevelController>() : nullptr;
}
