/*
 * Runs the closing screen: Start fades in and launches the routine that plays the tweens in turn,
 * and ReturnToMenu fades out before a deferred scene load.
 */
#include "game/menu/EndScreenController.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "game/Task.h"

HOST_DEFINE_TYPE(EndScreenController, "EndScreenController")

void EndScreenController::Describe(host::TypeBuilder<EndScreenController>& t) {
  t.Field("fader", &EndScreenController::fader)
      .Field("titleTween", &EndScreenController::titleTween)
      .Field("boxTween", &EndScreenController::boxTween)
      .Field("buttonTween", &EndScreenController::buttonTween)
      .Message("ReturnToMenu", &EndScreenController::ReturnToMenu);
}

void EndScreenController::Start() {
  if (fader) fader->FadeIn(0.7f);
  StartRoutine(ShowRoutine());
}

host::Routine EndScreenController::ShowRoutine() {
  co_yield host::WaitForSeconds(1.0f);
  // A missing tween is skipped but its wait still passes, so the others keep their timing.
  if (titleTween) titleTween->PlayForward();
  co_yield host::WaitForSeconds(2.0f);
  if (boxTween) boxTween->PlayForward();
  co_yield host::WaitForSeconds(0.5f);
  if (buttonTween) buttonTween->PlayForward();
}

void EndScreenController::ReturnToMenu() {
  // First: the deferred load counts scaled time, which stands still while time is paused.
  host::Time::SetTimeScale(1.0f);
  if (fader) fader->FadeToBlack(0.5f);
  // The delay is 0.1 seconds longer than the fade, so the load comes after it. The lambda captures
  // nothing and so does not need this component to exist still.
  Task::DeferredCall(0.6f, [] {
    if (host::Runtime* rt = host::Runtime::Current()) rt->LoadScene(0);
  });
}
