/*
 * Holds one lazily built State behind static accessors, so all callers share the same catalogue
 * and the same current and next level. Choosing a level means writing through the reference from
 * currentLevel and then calling SetNextLevel, because nextMap does not follow by itself.
 */
#include "game/GlobalData.h"

#include "engine/core/Log.h"

struct GlobalData::State {
  // The names are resource names; their numbers do not follow play order.
  std::vector<std::string> apprenticeLevels{"Level1", "Level2", "Level4",  "Level5",  "Level3",
                                            "Level6", "Level8a", "Level8b", "Level8", "Level7"};
  std::vector<std::string> journeyPersonLevels{"Level9",  "Level10", "Level11", "Level18", "Level13",
                                               "Level14", "Level15", "Level16", "Level17", "Level12"};
  std::vector<std::string> masterLevels{"Level19", "Level20", "Level21", "Level22", "Level23",
                                        "Level24", "Level26", "Level25", "Level27", "Level28"};
  std::vector<std::string> allLevels;
  std::string currentLevel = "Level1";
  std::string nextMap = "Level2";

  State() {
    allLevels.reserve(apprenticeLevels.size() + journeyPersonLevels.size() + masterLevels.size());
    // The order of the groups here is the play order that SetNextLevel steps through.
    for (const auto* group : {&apprenticeLevels, &journeyPersonLevels, &masterLevels}) {
      allLevels.insert(allLevels.end(), group->begin(), group->end());
    }
  }
};

std::unique_ptr<GlobalData::State> GlobalData::state_;

// Every accessor goes through here, so whichever is called first builds the state. There is no
// lock, so first use must not race between threads.
GlobalData::State& GlobalData::Instance() {
  if (!state_) {
    state_ = std::make_unique<State>();
    host::log::Info("GlobalData Init");
  }
  return *state_;
}

const std::vector<std::string>& GlobalData::allLevels() { return Instance().allLevels; }
const std::vector<std::string>& GlobalData::apprenticeLevels() { return Instance().apprenticeLevels; }
const std::vector<std::string>& GlobalData::journeyPersonLevels() { return Instance().journeyPersonLevels; }
const std::vector<std::string>& GlobalData::masterLevels() { return Instance().masterLevels; }
std::string& GlobalData::currentLevel() { return Instance().currentLevel; }
std::string& GlobalData::nextMap() { return Instance().nextMap; }

// Follows list positions, not the numbers in the names: "Level2" leads to "Level4", "Level7"
// crosses into the next group to "Level9", and "Level28" gives "None".
void GlobalData::SetNextLevel() {
  State& s = Instance();
  const std::vector<std::string>& levels = s.allLevels;
  // Every match counts, not only the first (the catalogue holds each name once, so this only
  // matters if that ever changes).
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (levels[i] == s.currentLevel) s.nextMap = i + 1 < levels.size() ? levels[i + 1] : "None";
  }
}

// A chosen level is lost too: the next use starts again at "Level1" with "Level2" to follow.
void GlobalData::Reset() { state_.reset(); }
