/*
 * Converts points between world, viewport and screen pixels, builds the view and projection
 * matrices, and tracks the enabled cameras. OnEnable and OnDisable edit a per-runtime registry,
 * which allCameras exposes and both main and Foremost search. Screen conversions go through the
 * viewport ones, and those do their own arithmetic instead of multiplying by the matrices, so a
 * change to the projection must be made in both places. Sizes are read from the process-wide
 * Screen on each call, so results follow a resize.
 */
#include "engine/scene/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/scene/Screen.h"

namespace host {
namespace {

// The enabled cameras of one runtime, kept in creation order so main() and Foremost() do not
// depend on the order in which objects were switched on. A service, so it goes with its runtime.
struct CameraRegistry {
  explicit CameraRegistry(Runtime&) {}
  std::vector<Camera*> cameras;
};

std::uint64_t gNextCameraOrder = 1;

// Keeps perspective maths finite for degenerate content values (a zero near plane, far <= near).
constexpr float kMinNear = 1e-4f;
constexpr float kMinDepthRange = 1e-3f;

}  // namespace

HOST_DEFINE_TYPE(Camera, "Camera")

const CustomOps& ViewportRect::HostCustomOps() {
  static const CustomOps ops{"ViewportRect", [](const void* from, void* to) {
                               *static_cast<ViewportRect*>(to) = *static_cast<const ViewportRect*>(from);
                             }};
  return ops;
}

Camera::Camera() : creationOrder_(gNextCameraOrder++) {}

void Camera::Describe(TypeBuilder<Camera>& b) {
  b.Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("rect", &Camera::rect)
      .Field("depth", &Camera::depth)
      .Field("clearColor", &Camera::clearColor)
      .Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize);
}

float Camera::pixelX() const { return rect.x * static_cast<float>(Screen::width()); }
float Camera::pixelY() const { return rect.y * static_cast<float>(Screen::height()); }
// Rounded to whole pixels, while aspect() and the point conversions keep the fraction: half of a
// 1365-pixel screen is 683 here but 682.5 there.
int Camera::pixelWidth() const { return static_cast<int>(std::lround(rect.width * static_cast<float>(Screen::width()))); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(rect.height * static_cast<float>(Screen::height()))); }

float Camera::aspect() const {
  const float w = rect.width * static_cast<float>(Screen::width());
  const float h = rect.height * static_cast<float>(Screen::height());
  return (w > 0.0f && h > 0.0f) ? w / h : 1.0f;
}

Mat4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  const Mat4 cameraToWorld = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  return glm::inverse(cameraToWorld);
}

Mat4 Camera::ProjectionMatrix(float viewAspect) const {
  const float a = viewAspect > 0.0f ? viewAspect : 1.0f;
  // Camera space looks along +z, which is GL's left-handed clip convention (the "LH" variants).
  if (orthographic) {
    // Nothing is divided by depth here, so a zero or negative near plane is usable and only the
    // range is enforced: near 0.3 with far 0.1 gives a far plane of 0.301.
    const float n = nearClipPlane;
    const float f = std::max(farClipPlane, n + kMinDepthRange);
    return glm::orthoLH_NO(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize, n, f);
  }
  const float n = std::max(nearClipPlane, kMinNear);
  const float f = std::max(farClipPlane, n + kMinDepthRange);
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), a, n, f);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  const Transform& t = transform();
  const Vec3 v = glm::inverse(t.rotation()) * (world - t.position());
  const float a = aspect();
  Vec2 ndc;
  if (orthographic) {
    ndc = Vec2(v.x / (orthographicSize * a), v.y / orthographicSize);
  } else {
    // A point in the camera's own plane has no projection; a tiny depth keeps the result finite
    // (and far off screen), as any perspective divide would leave it.
    const float z = std::fabs(v.z) < 1e-6f ? (v.z < 0.0f ? -1e-6f : 1e-6f) : v.z;
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // At 60 degrees tanHalf is about 0.577, so a point 10 ahead and 5.77 up gives ndc.y 1, the top
    // edge. Behind the camera z is negative and mirrors x and y, so a point there can still land
    // within 0..1; callers must check the returned z.
    ndc = Vec2(v.x / (z * tanHalf * a), v.y / (z * tanHalf));
  }
  return Vec3((ndc.x + 1.0f) * 0.5f, (ndc.y + 1.0f) * 0.5f, v.z);
}

// Inverse of the projection in WorldToViewportPoint, with viewport.z as the depth to undo the
// divide. In perspective a depth of 0 collapses every viewport point onto the camera's position.
Vec3 Camera::ViewportToCameraSpace(const Vec3& viewport) const {
  const Vec2 ndc(viewport.x * 2.0f - 1.0f, viewport.y * 2.0f - 1.0f);
  const float a = aspect();
  if (orthographic) return Vec3(ndc.x * orthographicSize * a, ndc.y * orthographicSize, viewport.z);
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  return Vec3(ndc.x * viewport.z * tanHalf * a, ndc.y * viewport.z * tanHalf, viewport.z);
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
  const Transform& t = transform();
  return t.position() + t.rotation() * ViewportToCameraSpace(viewport);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  const Vec3 vp = WorldToViewportPoint(world);
  const float w = rect.width * static_cast<float>(Screen::width());
  const float h = rect.height * static_cast<float>(Screen::height());
  return Vec3(pixelX() + vp.x * w, pixelY() + vp.y * h, vp.z);
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  const float w = rect.width * static_cast<float>(Screen::width());
  const float h = rect.height * static_cast<float>(Screen::height());
  // A rectangle without width or height cannot be divided by, so that coordinate falls back to the
  // centre, 0.5.
  const Vec3 vp(w > 0.0f ? (screen.x - pixelX()) / w : 0.5f, h > 0.0f ? (screen.y - pixelY()) / h : 0.5f, screen.z);
  return ViewportToWorldPoint(vp);
}

const std::vector<Camera*>& Camera::allCameras() {
  // Static because the function returns a reference, which must outlive the call even when there
  // is no runtime or registry.
  static const std::vector<Camera*> kNone;
  Runtime* rt = Runtime::Current();
  if (!rt) return kNone;
  const CameraRegistry* reg = rt->FindService<CameraRegistry>();
  return reg ? reg->cameras : kNone;
}

Camera* Camera::main() {
  const std::vector<Camera*>& all = allCameras();
  for (Camera* c : all)
    if (c->gameObject().tag == "MainCamera") return c;
  return all.empty() ? nullptr : all.front();
}

Camera* Camera::Foremost() {
  // The strict comparison below lets the earliest camera win a tie: depths 0, 2, 2 pick the
  // second.
  Camera* best = nullptr;
  for (Camera* c : allCameras())
    if (!best || c->depth > best->depth) best = c;
  return best;
}

void Camera::OnEnable() {
  Runtime* rt = gameObject().runtime();
  if (!rt) return;
  std::vector<Camera*>& list = rt->Service<CameraRegistry>().cameras;
  // A second enable must not add a duplicate, or loops over the list would visit this camera
  // twice.
  if (std::find(list.begin(), list.end(), this) != list.end()) return;
  // The binary search relies on the list already being sorted by creation order, and inserting at
  // its result keeps it so. Camera 3 goes between 1 and 4, so switching a camera off and on
  // returns it to its old place.
  auto at = std::upper_bound(list.begin(), list.end(), this,
                             [](const Camera* a, const Camera* b) { return a->creationOrder_ < b->creationOrder_; });
  list.insert(at, this);
}

void Camera::OnDisable() {
  Runtime* rt = gameObject().runtime();
  if (!rt) return;
  if (CameraRegistry* reg = rt->FindService<CameraRegistry>()) std::erase(reg->cameras, this);
}

}  // namespace host
