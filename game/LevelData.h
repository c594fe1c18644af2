#pragma once
// LevelData: the settings of one level, set in content on the root object of the level's template
// and read by the level controller once per load. It has no behaviour of its own.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"

class LevelData : public host::Component {
  HOST_COMPONENT(LevelData)

 public:
  // The level has a time limit. Untimed levels hide the timer, cannot be lost by time and have
  // their time goal met on load.
  bool timed = false;
  // The time limit, seconds; the timer starts from it.
  float maxTime = 0.0f;
  // Length of the bonus window, seconds: the time bonus needs at least maxTime - bonusTimeCutoff
  // seconds left on the clock at the finish.
  float bonusTimeCutoff = 0.0f;
  // Hours the job pays at the hourly wage of the player's rank.
  float jobHours = 0.0f;
  // Completing the level raises the player's rank (once per level and player).
  bool rankUpOnCompletion = false;
  // Display name during play ("Apprentice Level 1"); a name containing "5" or "10" puts the
  // opportunities box before the next level.
  std::string levelName;
  // The catalogue name ("Level8a"), the level part of the key that records a rank-up.
  std::string realName;
  // A load leaving the level's bounds does not lose the level.
  bool ignoreLevelBounds = false;
  // The final level: its menu and next buttons lead to "EndScene".
  bool lastlevel = false;

  static void Describe(host::TypeBuilder<LevelData>& t);
};
