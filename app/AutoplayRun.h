#pragma once
// AutoplayRun: the autopilot through the whole game as a player goes through it. From the main
// menu it presses the first level's button; in each level the autopilot plays (Autopilot.h);
// when the result panel has counted up it reports the level and presses next (through the
// opportunities box where one comes up), so the levels follow one another by the game's own scene
// flow until the end screen. A lost level is played again, up to kTries times; a level still lost
// after that ends the run, since the levels after it stay locked.
//
// Step() once per frame before the tick; it only clicks on-screen buttons by name and leaves the
// control axes to the autopilot.

#include <functional>
#include <memory>
#include <string>

#include "app/Autopilot.h"
#include "engine/core/Ref.h"

namespace host {
class Runtime;
}
class LevelController;

class AutoplayRun {
 public:
  static constexpr int kTries = 3;

  // report(level controller, frames of that level) prints the level's report line.
  using Report = std::function<void(const LevelController&, std::int64_t frames)>;
  AutoplayRun(host::Runtime& runtime, Report report) : runtime_(runtime), report_(std::move(report)) {}

  // False once the run is over (the end screen reached, or a level lost kTries times).
  bool Step();

  int levelsWon() const { return won_; }
  int levelsPlayed() const { return played_; }
  int totalDamage() const { return damage_; }
  double simulatedSeconds() const { return simulated_; }
  bool reachedTheEnd() const { return reachedEnd_; }
  const std::string& failedLevel() const { return failedLevel_; }

 private:
  bool Click(const std::string& name);

  host::Runtime& runtime_;
  Report report_;
  std::unique_ptr<Autopilot> pilot_;
  const LevelController* level_ = nullptr;  // the level being played (identity only)
  host::Ref<LevelController> found_;         // what the scene's search found, kept while it stands
  std::int64_t levelFrames_ = 0;
  double endedAt_ = -1.0;                   // unscaled time the level ended
  bool reported_ = false;
  float clickWait_ = 0.0f;
  int tries_ = 0;
  int won_ = 0, played_ = 0, damage_ = 0;
  double simulated_ = 0.0;
  bool reachedEnd_ = false;
  std::string failedLevel_;
};
