#include "game/Compass.h"

#include <cmath>

#include "engine/scene/Camera.h"
#include "game/CameraController.h"

HOST_DEFINE_TYPE(Compass, "Compass")

namespace {
// Metres ahead of the camera where the direction is measured when the view does not meet the
// ground (inside any play camera's view).
constexpr float kAhead = 20.0f;
// The view's centre meets the ground when it looks down at least this steeply (sine).
constexpr float kMinDown = 0.05f;
}  // namespace

void Compass::Describe(host::TypeBuilder<Compass>& t) {
  t.Field("needle", &Compass::needle).Field("northLabel", &Compass::northLabel).Field("labelRadius", &Compass::labelRadius);
}

float Compass::ScreenDegrees(const host::Camera& cam, const host::Vec3& worldDirection) {
  // Where the picture's centre meets the ground (y = 0): what the player looks at, where
  // perspective bends directions least for the site as a whole.
  const host::Vec3 eye = cam.transform().position(), forward = cam.transform().forward();
  const float ahead = forward.y < -kMinDown && eye.y > 0.0f ? eye.y / -forward.y : kAhead;
  const host::Vec3 at = eye + forward * ahead;
  const host::Vec3 a = cam.WorldToScreenPoint(at);
  const host::Vec3 b = cam.WorldToScreenPoint(at + worldDirection);
  const host::Vec2 d(b.x - a.x, b.y - a.y);
  if (!(glm::length(d) > 1e-6f) || !std::isfinite(d.x) || !std::isfinite(d.y)) return 90.0f;  // seen end on
  return glm::degrees(std::atan2(d.y, d.x));
}

void Compass::Update() {
  const host::Camera* cam = CameraController::currentCam.get();
  if (!cam) return;
  northDegrees = ScreenDegrees(*cam, kNorth);
  if (needle) needle->SetLocalRotation(host::EulerDegrees(host::Vec3(0.0f, 0.0f, northDegrees - 90.0f)));
  if (northLabel) {
    // On the needle, beyond its tip, turned back upright.
    northLabel->SetLocalPosition(host::Vec3(0.0f, labelRadius, 0.0f));
    northLabel->SetRotation(host::kIdentityQuat);
  }
}
