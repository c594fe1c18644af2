#include "app/AutoplayRun.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "game/GlobalData.h"
#include "game/LevelController.h"
#include "game/LevelOutcome.h"
#include "game/SceneNames.h"
#include "game/menu/LevelChooserController.h"
#include "game/menu/ZPOOpportunitiesBoxController.h"

namespace {

// Seconds a lost level's panel is given before the run goes on (a won one says when: its next
// button comes on once the count is done).
constexpr double kLostPanelSeconds = 8.0;
// Seconds the menu is given to fade in before its first level is pressed.
constexpr double kMenuSeconds = 1.0;

}  // namespace

bool AutoplayRun::Click(const std::string& name) {
  if (clickWait_ > 0.0f) return false;
  clickWait_ = 1.0f;  // a press leads to a fade and a scene change half a second later
  const bool landed = host::EventSystem::Current().Click(name);
  host::log::Info("Autoplay: {} {}", landed ? "pressed" : "could not press", name);
  return landed;
}

bool AutoplayRun::Step() {
  const host::TimeState& time = runtime_.time();
  clickWait_ -= time.unscaledDeltaTime;
  const std::string scene = runtime_.activeScene().name();
  const double inScene = time.time - time.sceneLoadTime;

  if (scene == SceneNames::kEndScene) {
    reachedEnd_ = true;
    return false;
  }
  if (scene == SceneNames::kMainMenu) {
    // The run starts at the top of the catalogue; the menu is met only there. Back in it later,
    // the game has given up on a level (one that could not be loaded).
    if (played_ > 0 || level_) {
      failedLevel_ = GlobalData::currentLevel();
      host::log::Error("Autoplay: the game went back to the menu from {}", failedLevel_);
      return false;
    }
    const std::string first = GlobalData::allLevels().front() + std::string(LevelChooserController::kButtonNameSuffix);
    if (inScene >= kMenuSeconds) Click(first);
    return true;
  }
  if (scene != SceneNames::kPlayLevel) return true;

  // The search of the scene is made again only when the level it found is switched off or gone.
  LevelController* lc = found_.get();
  if (!lc || !lc->enabled() || !lc->gameObject().activeInHierarchy() || lc->gameObject().pendingDestroy()) {
    lc = runtime_.FindObjectOfType<LevelController>();
    found_ = host::Ref<LevelController>(lc);
  }
  if (!lc) return true;
  if (lc != level_) {
    level_ = lc;
    pilot_ = std::make_unique<Autopilot>(runtime_);
    levelFrames_ = 0;
    endedAt_ = -1.0;
    reported_ = false;
  }
  pilot_->Step();
  ++levelFrames_;

  const LevelOutcome* outcome = lc->outcome();
  if (!outcome) return true;
  if (endedAt_ < 0.0) endedAt_ = time.unscaledTime;
  const bool won = outcome->won();
  // Counted up once a won level's next button comes on (it goes off again when the opportunities
  // box takes over).
  const bool counted = won ? lc->nextButton && lc->nextButton->interactable
                           : time.unscaledTime - endedAt_ >= kLostPanelSeconds;
  if (!counted && !reported_) return true;

  if (!reported_) {
    reported_ = true;
    report_(*lc, levelFrames_);
    ++played_;
    damage_ += outcome->damage;
    simulated_ += inScene;
    if (won) {
      ++won_;
      tries_ = 0;
    } else {
      ++tries_;
    }
  }
  if (won) {
    const bool box = lc->zpoPopup && lc->zpoPopup->showing();
    Click(box ? ObjectNames::kContinueButton : ObjectNames::kNextButton);
    return true;
  }
  if (tries_ >= kTries) {
    failedLevel_ = GlobalData::currentLevel();
    host::log::Error("Autoplay: {} was lost {} times; the levels after it stay locked", failedLevel_, tries_);
    return false;
  }
  Click(ObjectNames::kReplayButton);
  return true;
}
