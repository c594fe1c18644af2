#pragma once
// SiteCamera: frames the whole level from outside. Once the level's loads and zones are in (and
// again whenever the screen's shape changes), it places its camera so every load, every zone and
// the crane lie inside the picture with a margin, looking from the yaw set in content and pitched
// down at least as far as content says, and further until the sky (view rays that miss the
// ground) takes at most maxSkyShare of the picture.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Bounds.h"
#include "engine/scene/Camera.h"

class SiteCamera : public host::Component {
  HOST_COMPONENT(SiteCamera)
 public:
  static void Describe(host::TypeBuilder<SiteCamera>& t);

  // ---- fixed ----
  float yaw = -20.0f;          // degrees about +Y of the view direction (0 looks along +Z, north)
  float minPitch = 24.0f;      // degrees below the horizon the camera looks at least
  float maxPitch = 70.0f;      // degrees; the steepest it will go to keep the sky down
  float margin = 0.06f;        // share of the picture's width and height kept clear on each side
  float maxSkyShare = 0.18f;   // share of the picture the sky may take
  float minDistance = 8.0f;    // metres from the nearest framed point (a site of one point)
  // Metres of the crane, from its foot up, kept in the picture: the whole tower and jib take so
  // much of it that the loads shrink; up to the hook's hanging height keeps the hook in view.
  float craneHeight = 1000.0f;

  struct Pose {
    host::Vec3 position{0.0f};
    host::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };
  // The nearest camera pose at this yaw and pitch (degrees, pitch down) from which every point lies
  // inside a vertical field of view vfov (degrees) at this aspect (width over height), with
  // `margin` of the picture kept clear on each side. Finite for any input: no points, one point,
  // a zero aspect or field of view.
  static Pose Fit(const std::vector<host::Vec3>& points, float yawDegrees, float pitchDegrees, float vfovDegrees,
                  float aspect, float margin, float minDistance);
  // The share of a camera's picture whose view rays miss the top face of `ground` (sampled on a
  // grid). A ray that meets the ground beyond the far plane counts as sky too.
  static float SkyShare(const host::Camera& camera, const host::Bounds& ground);

  // The points framed: corners of the bounds of every load's, zone's and crane part's solid
  // colliders in the active scene, the crane's cut off at craneHeight.
  static std::vector<host::Vec3> SitePoints(float craneHeight = 1000.0f);
  // Frames now, from the scene as it is.
  void Frame();
  bool framed() const { return framed_; }

  void LateUpdate() override;

 private:
  bool framed_ = false;
  float framedAspect_ = 0.0f;
};
