#pragma once
// Compass: a needle on the play screen that points where north (world +Z, the way the levels'
// objectives name directions: +X is east) lies in the active camera's picture, with its "N"
// label (a child of the needle) kept upright beyond the needle's tip.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/scene/Camera.h"

class Compass : public host::Component {
  HOST_COMPONENT(Compass)
 public:
  static void Describe(host::TypeBuilder<Compass>& t);

  static constexpr host::Vec3 kNorth{0.0f, 0.0f, 1.0f};

  // ---- scene ----
  host::Ref<host::Transform> needle;      // its picture points up
  host::Ref<host::Transform> northLabel;  // a child of the needle; kept beyond its tip, upright

  // ---- fixed ----
  float labelRadius = 38.0f;  // pixels from the compass's centre to the label

  // ---- state ----
  float northDegrees = 90.0f;  // where north points on screen, counter-clockwise from the right

  // The on-screen direction of a world direction for a camera, in degrees counter-clockwise from
  // the picture's right, measured where the picture's centre meets the ground.
  static float ScreenDegrees(const host::Camera& cam, const host::Vec3& worldDirection);

  void Update() override;
};
