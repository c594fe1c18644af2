#include "game/Compass.h"

#include <cmath>

#include "engine/ui/Camera.h"
#include "game/CameraController.h"

HOST_DEFINE_TYPE(Compass, "Compass")

namespace {
// Metres ahead of the camera where the direction is measured (inside any play camera's view).
constexpr float kAhead = 20.0f;
}  // namespace

void Compass::Describe(host::TypeBuilder<Compass>& t) {
  t.Field("needle", &Compass::needle).Field("northLabel", &Compass::northLabel).Field("labelRadius", &Compass::labelRadius);
}

float Compass::ScreenDegrees(const host::Camera& cam, const host::Vec3& worldDirection) {
  const host::Vec3 at = cam.transform().position() + cam.transform().forward() * kAhead;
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
    const float r = glm::radians(northDegrees);
    northLabel->SetLocalPosition(host::Vec3(std::cos(r) * labelRadius, std::sin(r) * labelRadius, 0.0f));
  }
}
