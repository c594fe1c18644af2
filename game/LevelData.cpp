/*
 * Registers the level settings with the engine's type system, tying each member to the field name
 * content uses; renaming a string here cuts off content saved under the old name.
 */
#include "game/LevelData.h"

HOST_DEFINE_TYPE(LevelData, "LevelData")

void LevelData::Describe(host::TypeBuilder<LevelData>& t) {
  t.Field("timed", &LevelData::timed)
      .Field("maxTime", &LevelData::maxTime)
      .Field("bonusTimeCutoff", &LevelData::bonusTimeCutoff)
      .Field("jobHours", &LevelData::jobHours)
      .Field("rankUpOnCompletion", &LevelData::rankUpOnCompletion)
      .Field("levelName", &LevelData::levelName)
      .Field("realName", &LevelData::realName)
      .Field("ignoreLevelBounds", &LevelData::ignoreLevelBounds)
      .Field("lastlevel", &LevelData::lastlevel);
}
