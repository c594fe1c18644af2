#pragma once
// GlobalData: the process-wide level catalogue in play order, with the level to play now and the
// level that follows it.
//
// The state is built on first use, which writes "GlobalData Init" to the log; Reset() drops it so
// the next use builds it afresh. The accessors stand for fields: references they return stay valid
// until Reset(), so do not keep them across it.

#include <memory>
#include <string>
#include <vector>

class GlobalData {
 public:
  GlobalData() = delete;

  // Every level in play order: the apprentice, journeyperson and master groups one after another.
  static const std::vector<std::string>& allLevels();
  static const std::vector<std::string>& apprenticeLevels();
  static const std::vector<std::string>& journeyPersonLevels();
  static const std::vector<std::string>& masterLevels();
  // The catalogue name of the level to load in the play scene.
  static std::string& currentLevel();
  // The level after currentLevel in play order, or "None" after the last.
  static std::string& nextMap();

  // Sets nextMap to the entry after currentLevel in allLevels ("None" after the last entry). A
  // currentLevel that is not in the catalogue leaves nextMap as it is.
  static void SetNextLevel();

  // Back to the state before first use (the next use builds the catalogue again).
  static void Reset();

 private:
  struct State;
  static State& Instance();
  static std::unique_ptr<State> state_;
};
