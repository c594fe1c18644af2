/*
 * Runs the title scene's opening and its exit to the main menu. Start fixes the orientation and
 * starts a short wait that ends in Undarken; Darken starts the opposite routine, which ends by
 * loading the menu. Both directions drive the same tween and the same two touch switches, so the
 * overlay's look and its blocking change together.
 */
#include "game/menu/StartController.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "game/SceneNames.h"
#include "kit/tweens/TweenExtensions.h"
#include "kit/web/DeviceOrientation.h"

HOST_DEFINE_TYPE(StartController, "StartController")

namespace {
constexpr float kOpenDelaySeconds = 0.5f;
// Extra black after the fade has ended, so the menu never appears mid-fade.
constexpr float kHoldBlackSeconds = 0.25f;
}  // namespace

void StartController::Describe(host::TypeBuilder<StartController>& t) {
  t.Field("fadeTween", &StartController::fadeTween)
      .Field("canvasGroup", &StartController::canvasGroup)
      .Field("darkImage", &StartController::darkImage)
      .Message("Darken", &StartController::Darken)
      .Message("Undarken", &StartController::Undarken)
      .Message("GoToMainMenu", &StartController::GoToMainMenu);
}

void StartController::Start() {
  if (!fadeTween) host::log::Warning("StartController on '{}' has no fadeTween; the title does not fade", gameObject().name);
  // Both landscape orientations, turning between them by itself; the portrait ones are never
  // allowed (the orientation layer has no switch that would allow them).
  using Tavrel::Lumbrix::DeviceOrientation;
  // Auto-rotation is chosen first, then the two landscape sides it may turn between.
  DeviceOrientation::SetOrientation(DeviceOrientation::Orientation::AutoRotation);
  DeviceOrientation::SetAutorotateToLandscapeLeft(true);
  DeviceOrientation::SetAutorotateToLandscapeRight(true);
  StartRoutine(OpenAfterDelay());
}

host::Routine StartController::OpenAfterDelay() {
  co_yield host::WaitForSeconds(kOpenDelaySeconds);
  Undarken();
}

void StartController::Undarken() {
  // Touches pass again as soon as the fade starts, not when it ends.
  if (fadeTween) Tavrel::Lumbrix::TweenExtensions::PlayReverse_FromBeginning(*fadeTween);
  if (canvasGroup) canvasGroup->blocksRaycasts = false;
  if (darkImage) darkImage->raycastTarget = false;
}

void StartController::Darken() { StartRoutine(DarkenRoutine()); }

host::Routine StartController::DarkenRoutine() {
  if (fadeTween) Tavrel::Lumbrix::TweenExtensions::PlayForward_FromBeginning(*fadeTween);
  if (canvasGroup) canvasGroup->blocksRaycasts = true;
  if (darkImage) darkImage->raycastTarget = true;
  // Without a tween the wait is only the 0.25 s hold; with a 1 s tween it is 1.25 s. The duration
  // is read from the tween, so changing it in the scene needs no change here.
  const float fadeSeconds = fadeTween ? fadeTween->duration : 0.0f;
  co_yield host::WaitForSeconds(fadeSeconds + kHoldBlackSeconds);
  GoToMainMenu();
}

void StartController::GoToMainMenu() { host::RT().LoadScene(SceneNames::kMainMenu); }
