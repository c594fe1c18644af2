#pragma once
// ResultPanelPresenter: the result panel of the play scene showing a finished level's outcome.
// The win routine counts the pay up, brings in the no-damage and time-bonus rows, the closing
// picture, the damage with its ledger (one row per thing hit, as booked so far) and the balance;
// the lose routine fills the panel, ledger too, at once and slides it in.
// Both only show: what the level earned and stores is decided before they start (LevelOutcome,
// ProgressRecorder).
//
// The widgets are the level controller's result-panel fields. Damage booked after the level ended
// (loads keep moving while the panel is shown) still counts in the damage row and the balance, as
// the controller's damageDone and currentValue go on taking it. All waits are seconds of scaled
// time.

#include <string>

#include "engine/core/Routine.h"
#include "game/LevelOutcome.h"

class LevelController;

class ResultPanelPresenter {
 public:
  ResultPanelPresenter() = delete;

  static host::Routine Win(LevelController& lc, LevelOutcome outcome);
  static host::Routine Lose(LevelController& lc, LevelOutcome outcome);

  // The step of a count toward target: large while far off, down to 1 for the last dollars.
  static int CountStep(int target, int counter);
};
