/*
 * Slides a box in and out and carries the player from it to the next scene. ShowBox, HideBox and
 * NextLevel each fill missing references through TakeParts first, so they do not depend on Start
 * having run. NextLevel reports the win, starts the fade, hides the box, advances the level and
 * queues the load, in that order.
 */
#include "game/menu/ZPOOpportunitiesBoxController.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "game/GlobalData.h"
#include "game/LevelController.h"
#include "game/SceneNames.h"
#include "game/Task.h"

HOST_DEFINE_TYPE(ZPOOpportunitiesBoxController, "ZPOOpportunitiesBoxController")

void ZPOOpportunitiesBoxController::Describe(host::TypeBuilder<ZPOOpportunitiesBoxController>& t) {
  t.Field("tweenPos", &ZPOOpportunitiesBoxController::tweenPos)
      .Field("levelController", &ZPOOpportunitiesBoxController::levelController)
      .Field("DarkBg", &ZPOOpportunitiesBoxController::DarkBg)
      .Message("ShowBox", &ZPOOpportunitiesBoxController::ShowBox)
      .Message("HideBox", &ZPOOpportunitiesBoxController::HideBox)
      .Message("NextLevel", &ZPOOpportunitiesBoxController::NextLevel);
}

void ZPOOpportunitiesBoxController::Start() { TakeParts(); }

void ZPOOpportunitiesBoxController::TakeParts() {
  // Only empty references are filled, so one set in the scene wins.
  if (!tweenPos) tweenPos = gameObject().GetComponent<host::TweenPosition>();
  if (!levelController) levelController = FindLevelController();
}

void ZPOOpportunitiesBoxController::ShowBox() {
  TakeParts();
  showing_ = true;
  if (tweenPos) tweenPos->PlayForward();
  else host::log::Warning("ZPOOpportunitiesBoxController on '{}' has no position tween; the box does not move", gameObject().name);
  if (DarkBg) DarkBg->SetActive(true);
}

void ZPOOpportunitiesBoxController::HideBox() {
  TakeParts();
  showing_ = false;
  if (tweenPos) tweenPos->PlayReverse();
  if (DarkBg) DarkBg->SetActive(false);
}

void ZPOOpportunitiesBoxController::NextLevel() {
  TakeParts();
  // First: the deferred load counts scaled time, which stands still while the game is paused.
  host::Time::SetTimeScale(1.0f);
  if (!levelController) {
    host::log::Error("ZPOOpportunitiesBoxController on '{}' finds no LevelController; staying on this level",
                     gameObject().name);
    // Leaves before the fade and the level change, but time already runs again.
    return;
  }
  levelController->ReportWonLevel();
  if (levelController->fader) levelController->fader->FadeToBlack(0.4f);
  HideBox();
  // The level advances even when the end scene is to load.
  GlobalData::currentLevel() = GlobalData::nextMap();
  // Decided now: the level controller goes with this scene before the call would look.
  const bool last = levelController->levelData && levelController->levelData->lastlevel;
  // The 0.5 s delay outlasts the 0.4 s fade by 0.1 s. The call captures just the bool, so it
  // touches nothing of the old scene, and it looks up the runtime afresh in case none is left.
  Task::DeferredCall(0.5f, [last] {
    if (host::Runtime* rt = host::Runtime::Current()) rt->LoadScene(last ? SceneNames::kEndScene : SceneNames::kPlayLevel);
  });
}
