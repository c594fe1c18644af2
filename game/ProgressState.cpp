// Registration and reset of the game state and progress area: the level catalogue, the player's
// progress and the player record whose id prefixes the progress keys.

#include "engine/core/TypeInfo.h"
#include "game/GlobalData.h"
#include "game/LevelData.h"
#include "game/PlayerData.h"
#include "kit/CurrentLudrin.h"

void RegisterProgressTypes() {
  host::RegisterType<LevelData>();
  // The player record hands the device's progress over per level, by the game's catalogue.
  Tavrel::Lumbrix::CurrentLudrin::SetLevelCatalogue([] { return GlobalData::allLevels(); });
}

void ResetProgressState() {
  GlobalData::Reset();
  PlayerData::Reset();
  Tavrel::Lumbrix::CurrentLudrin::Reset();
}
