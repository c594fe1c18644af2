#include "game/SiteCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Screen.h"
#include "game/DropTarget.h"
#include "game/Grabbable.h"

HOST_DEFINE_TYPE(SiteCamera, "SiteCamera")

namespace {

// The sky is sampled on this many rows and columns of the picture.
constexpr int kSkySamples = 24;
// Pitch is raised in steps of this many degrees until the sky is low enough.
constexpr float kPitchStep = 2.0f;

void AddCorners(const host::Bounds& b, std::vector<host::Vec3>& out) {
  for (int i = 0; i < 8; ++i)
    out.push_back(b.center + host::Vec3(i & 1 ? b.extents.x : -b.extents.x, i & 2 ? b.extents.y : -b.extents.y,
                                        i & 4 ? b.extents.z : -b.extents.z));
}

void AddColliders(const host::Object& o, bool triggersToo, std::vector<host::Vec3>& out) {
  for (const host::Collider* c : o.GetComponentsInChildren<host::Collider>())
    if (triggersToo || !c->isTrigger) AddCorners(c->bounds(), out);
}

}  // namespace

void SiteCamera::Describe(host::TypeBuilder<SiteCamera>& t) {
  t.Field("yaw", &SiteCamera::yaw)
      .Field("minPitch", &SiteCamera::minPitch)
      .Field("maxPitch", &SiteCamera::maxPitch)
      .Field("margin", &SiteCamera::margin)
      .Field("maxSkyShare", &SiteCamera::maxSkyShare)
      .Field("minDistance", &SiteCamera::minDistance)
      .Field("craneHeight", &SiteCamera::craneHeight);
}

SiteCamera::Pose SiteCamera::Fit(const std::vector<host::Vec3>& points, float yawDegrees, float pitchDegrees,
                                 float vfovDegrees, float aspect, float margin, float minDistance) {
  Pose pose;
  pose.rotation = host::EulerDegrees(host::Vec3(pitchDegrees, yawDegrees, 0.0f));
  if (points.empty()) return pose;
  const host::Vec3 r = pose.rotation * host::Vec3(1, 0, 0);
  const host::Vec3 u = pose.rotation * host::Vec3(0, 1, 0);
  const host::Vec3 f = pose.rotation * host::Vec3(0, 0, 1);
  // Half the picture's extent per metre of depth, less the margin.
  const float keep = 1.0f - 2.0f * std::clamp(margin, 0.0f, 0.45f);
  const float tanV = std::tan(glm::radians(std::clamp(vfovDegrees, 1.0f, 170.0f)) * 0.5f) * keep;
  const float tanH = tanV * std::clamp(aspect, 1e-3f, 1e3f);
  // In the camera's basis a point (a, b, c) is inside when |a - X| <= tanH (c - Z) and
  // |b - Y| <= tanV (c - Z). Each pair of side planes gives the nearest Z with the point set
  // between them; the nearer of the two pairs' Z is the camera's, and stepping back along the
  // view keeps the other pair satisfied.
  float loH = std::numeric_limits<float>::max(), hiH = -loH;  // min of a + tanH c, max of a - tanH c
  float loV = loH, hiV = -loH;
  float nearest = loH;
  for (const host::Vec3& p : points) {
    const float a = glm::dot(p, r), b = glm::dot(p, u), c = glm::dot(p, f);
    loH = std::min(loH, a + tanH * c);
    hiH = std::max(hiH, a - tanH * c);
    loV = std::min(loV, b + tanV * c);
    hiV = std::max(hiV, b - tanV * c);
    nearest = std::min(nearest, c);
  }
  const float x = 0.5f * (loH + hiH), y = 0.5f * (loV + hiV);
  const float z = std::min({(loH - hiH) / (2.0f * tanH), (loV - hiV) / (2.0f * tanV), nearest - std::max(minDistance, 0.0f)});
  pose.position = r * x + u * y + f * z;
  return pose;
}

float SiteCamera::SkyShare(const host::Camera& camera, const host::Bounds& ground) {
  const host::Vec3 eye = camera.transform().position();
  const float top = ground.max().y;
  int sky = 0;
  for (int row = 0; row < kSkySamples; ++row)
    for (int col = 0; col < kSkySamples; ++col) {
      const host::Vec3 vp((static_cast<float>(col) + 0.5f) / kSkySamples, (static_cast<float>(row) + 0.5f) / kSkySamples, 1.0f);
      const host::Vec3 dir = camera.ViewportToWorldPoint(vp) - eye;  // one metre of depth
      bool hits = false;
      if (dir.y < 0.0f && eye.y > top) {
        const float depth = (top - eye.y) / dir.y;
        const host::Vec3 at = eye + dir * depth;
        hits = depth <= camera.farClipPlane && std::fabs(at.x - ground.center.x) <= ground.extents.x &&
               std::fabs(at.z - ground.center.z) <= ground.extents.z;
      }
      if (!hits) ++sky;
    }
  return static_cast<float>(sky) / static_cast<float>(kSkySamples * kSkySamples);
}

std::vector<host::Vec3> SiteCamera::SitePoints(float craneHeight) {
  std::vector<host::Vec3> points;
  host::Runtime* rt = host::Runtime::Current();
  if (!rt) return points;
  for (const Grabbable* load : rt->FindObjectsOfType<Grabbable>()) AddColliders(load->gameObject(), false, points);
  for (const DropTarget* zone : rt->FindObjectsOfType<DropTarget>()) AddColliders(zone->gameObject(), true, points);
  std::vector<host::Vec3> crane;
  for (const host::Object* part : rt->FindGameObjectsWithTag("Crane"))
    for (const host::Collider* c : part->GetComponents<host::Collider>())
      if (!c->isTrigger) AddCorners(c->bounds(), crane);
  for (host::Vec3 p : crane) {
    p.y = std::min(p.y, craneHeight);
    points.push_back(p);
  }
  return points;
}

void SiteCamera::Frame() {
  host::Camera* camera = gameObject().GetComponent<host::Camera>();
  if (!camera) {
    host::log::Warning("SiteCamera on '{}' has no Camera to frame with", gameObject().name);
    framed_ = true;
    return;
  }
  const std::vector<host::Vec3> points = SitePoints(craneHeight);
  host::Bounds ground;
  bool haveGround = false;
  if (host::Runtime* rt = host::Runtime::Current())
    if (const host::Object* g = rt->FindWithTag("Ground"))
      if (const host::Collider* c = g->GetComponent<host::Collider>()) {
        ground = c->bounds();
        haveGround = true;
      }
  const float aspect = camera->aspect();
  float pitch = minPitch;
  for (;;) {
    const Pose pose = Fit(points, yaw, pitch, camera->fieldOfView, aspect, margin, minDistance);
    transform().SetPositionAndRotation(pose.position, pose.rotation);
    if (!haveGround || pitch >= maxPitch || SkyShare(*camera, ground) <= maxSkyShare) break;
    pitch = std::min(pitch + kPitchStep, maxPitch);
  }
  framed_ = true;
  framedAspect_ = aspect;
}

void SiteCamera::LateUpdate() {
  const host::Camera* camera = gameObject().GetComponent<host::Camera>();
  const float aspect = camera ? camera->aspect() : 0.0f;
  if (!framed_ || aspect != framedAspect_) Frame();
}
