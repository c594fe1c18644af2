#include "game/HoldTimerUI.h"

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/CameraController.h"

HOST_DEFINE_TYPE(HoldTimerUI, "HoldTimerUI")

namespace {
// Canvas units the widget sits above its point, so it does not cover the load.
constexpr float kLift = 20.0f;
}  // namespace

void HoldTimerUI::Describe(host::TypeBuilder<HoldTimerUI>& t) {
  t.Field("timerImage", &HoldTimerUI::timerImage)
      .Field("scaleTween", &HoldTimerUI::scaleTween)
      .Field("worldPos", &HoldTimerUI::worldPos)
      .Field("showing", &HoldTimerUI::showing)
      .Message("Hide", &HoldTimerUI::Hide);
}

void HoldTimerUI::Show(host::Vec3 point) {
  worldPos = point;
  if (!showing && scaleTween) scaleTween->PlayForward();
  showing = true;
}

void HoldTimerUI::Hide() {
  if (showing && scaleTween) scaleTween->PlayReverse();
  showing = false;
}

void HoldTimerUI::SetFill(float value) {
  if (timerImage) timerImage->SetFillAmount(value);
  if (value >= 1.0f || value <= 0.0f) Hide();
}

void HoldTimerUI::Update() {
  if (!showing) return;
  host::Camera* cam = CameraController::currentCam.get();
  if (!cam) return;  // no play camera yet: stay where it is
  const host::Vec3 screen = cam->WorldToScreenPoint(worldPos);
  transform().SetPosition(host::Vec3(screen.x, screen.y + kLift, 0.0f));
}
