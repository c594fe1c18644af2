/*
 * Turns drag, turn and zoom input into yaw, pitch and distance, then places the camera on that
 * orbit, looking at the target. Place first brings the fields into range, and Clear then moves the
 * wanted point out of the ground and the keepClear boxes. The adjusted position is not written
 * back, so the chosen distance returns once the view is free.
 */
#include "game/OrbitCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

HOST_DEFINE_TYPE(OrbitCamera, "OrbitCamera")

namespace {

host::Bounds Grown(const host::Bounds& b, float margin) { return {b.center, b.extents + host::Vec3(margin)}; }

// Where along from + t (to - from), t in 0..1, the segment first enters the box; 1 when it does
// not, 0 when it starts inside.
float Entry(const host::Vec3& from, const host::Vec3& to, const host::Bounds& box) {
  // Narrows the stretch of the segment that lies inside the box, axis by axis. Going from x = 0 to
  // 10 through a box spanning 4 to 6, with the other axes inside, gives 0.4 to 0.6 and returns
  // 0.4.
  const host::Vec3 d = to - from;
  float enter = 0.0f, leave = 1.0f;
  for (int axis = 0; axis < 3; ++axis) {
    const float lo = box.min()[axis], hi = box.max()[axis];
    // Without movement along an axis the division would fail; the segment then misses the box or
    // this axis sets no limit.
    if (std::fabs(d[axis]) < 1e-6f) {
      if (from[axis] < lo || from[axis] > hi) return 1.0f;
      continue;
    }
    float t0 = (lo - from[axis]) / d[axis], t1 = (hi - from[axis]) / d[axis];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return 1.0f;
  }
  return enter;
}

}  // namespace

void OrbitCamera::Describe(host::TypeBuilder<OrbitCamera>& t) {
  t.Field("target", &OrbitCamera::target)
      .Field("keepClear", &OrbitCamera::keepClear)
      .Field("yaw", &OrbitCamera::yaw)
      .Field("pitch", &OrbitCamera::pitch)
      .Field("distance", &OrbitCamera::distance)
      .Field("minDistance", &OrbitCamera::minDistance)
      .Field("maxDistance", &OrbitCamera::maxDistance)
      .Field("minPitch", &OrbitCamera::minPitch)
      .Field("maxPitch", &OrbitCamera::maxPitch)
      .Field("dragDegrees", &OrbitCamera::dragDegrees)
      .Field("turnDegrees", &OrbitCamera::turnDegrees)
      .Field("zoomStep", &OrbitCamera::zoomStep)
      .Field("zoomRate", &OrbitCamera::zoomRate)
      .Field("groundClearance", &OrbitCamera::groundClearance)
      .Field("clearMargin", &OrbitCamera::clearMargin);
}

// The ground height is read once, before the first Place needs it; without a tagged ground
// collider it stays 0.
void OrbitCamera::Start() {
  groundY_ = 0.0f;
  if (host::Runtime* rt = host::Runtime::Current())
    if (const host::Object* g = rt->FindWithTag("Ground"))
      if (const host::Collider* c = g->GetComponent<host::Collider>()) groundY_ = c->bounds().max().y;
  Place();
}

host::Vec3 OrbitCamera::Clear(const host::Vec3& targetPos, const host::Vec3& wanted, float groundY, float clearance,
                              const std::vector<host::Bounds>& boxes, float margin) {
  std::vector<host::Bounds> grown;
  for (const host::Bounds& b : boxes) grown.push_back(Grown(b, std::max(margin, 0.0f)));
  float t = 1.0f;
  // A box around the target itself is skipped, since its entry at 0 would pull the camera onto the
  // target.
  for (const host::Bounds& b : grown)
    if (!b.Contains(targetPos)) t = std::min(t, Entry(targetPos, wanted, b));
  host::Vec3 p = targetPos + (wanted - targetPos) * t;
  // Raising the point can lift it into a box again, so the boxes are checked once more afterwards.
  p.y = std::max(p.y, groundY + clearance);
  for (const host::Bounds& b : grown) {
    if (!b.Contains(p)) continue;
    // Out through the nearer side face (x or z): the tower is tall, so up is no way out.
    const host::Vec3 d = p - b.center;
    const float outX = b.extents.x - std::fabs(d.x), outZ = b.extents.z - std::fabs(d.z);
    if (outX <= outZ) p.x = b.center.x + (d.x < 0.0f ? -1.0f : 1.0f) * (b.extents.x + 1e-3f);
    else p.z = b.center.z + (d.z < 0.0f ? -1.0f : 1.0f) * (b.extents.z + 1e-3f);
  }
  return p;
}

void OrbitCamera::Place() {
  if (!target) return;
  // std::clamp needs its bounds in order; the negated test also replaces a maximum that is not a
  // number.
  if (!(maxDistance >= minDistance)) maxDistance = minDistance;
  distance = std::isfinite(distance) ? std::clamp(distance, minDistance, maxDistance) : minDistance;
  pitch = std::isfinite(pitch) ? std::clamp(pitch, minPitch, maxPitch) : 0.0f;
  // Keeps yaw within -180 to 180, so long turning loses no precision: 370 becomes 10.
  yaw = std::isfinite(yaw) ? std::remainder(yaw, 360.0f) : 0.0f;
  const float p = glm::radians(pitch), y = glm::radians(yaw);
  const host::Vec3 dir(std::cos(p) * std::sin(y), std::sin(p), std::cos(p) * std::cos(y));
  const host::Vec3 t = target->position();
  std::vector<host::Bounds> boxes;
  for (const host::Ref<host::Collider>& c : keepClear)
    if (c) boxes.push_back(c->bounds());
  const host::Vec3 at = Clear(t, t + dir * distance, groundY_, groundClearance, boxes, clearMargin);
  transform().SetPositionAndRotation(at, host::LookRotation(t - at));
}

void OrbitCamera::LateUpdate() {
  const float dt = host::Time::unscaledDeltaTime();
  // The drag is applied as a movement per frame, while the turn is a rate and needs the frame
  // time; unscaled time keeps it working when time is scaled.
  yaw += host::Input::GetAxis(kDragX) * dragDegrees + host::Input::GetAxis(kTurn) * turnDegrees * dt;
  pitch -= host::Input::GetAxis(kDragY) * dragDegrees;
  // Zoom multiplies the distance: with zoomStep 0.1, an axis value of 2 gives 0.81 of it and -1
  // about 1.11. The cap at 0.9 keeps the base above zero.
  distance *= std::pow(1.0f - std::clamp(zoomStep, 0.0f, 0.9f), host::Input::GetAxis(kZoom));
  // The exponential makes a held zoom independent of frame rate, as two half-length frames
  // multiply to the same factor as one.
  distance *= std::exp(-host::Input::GetAxis(kZoomRate) * zoomRate * dt);
  Place();
}
