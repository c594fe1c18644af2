#pragma once
// OrbitCamera: circles the hook. Dragging with the right (or middle) mouse button or the
// gamepad's right stick sideways turns it round the hook; the wheel or the gamepad's triggers
// bring it nearer or take it further. It never goes below the ground or into the crane's tower:
// where the hook-to-camera line would pass through a kept-clear box it stops short of the box,
// and it is never lower than groundClearance over the ground.
//
// Input axes, written by the front end once a frame:
//   "ViewDragX", "ViewDragY"  pointer drag this frame in screen heights (right and up positive)
//   "ViewZoom"                wheel steps this frame (positive: nearer)
//   "ViewTurn"                right stick sideways, -1..1 (held: keeps turning)
//   "ViewZoomRate"            right trigger less left trigger, -1..1 (positive: nearer)
// It moves by real time, so a paused game can still be looked round.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Bounds.h"
#include "engine/physics/Collider.h"

class OrbitCamera : public host::Component {
  HOST_COMPONENT(OrbitCamera)
 public:
  static void Describe(host::TypeBuilder<OrbitCamera>& t);

  static constexpr const char* kDragX = "ViewDragX";
  static constexpr const char* kDragY = "ViewDragY";
  static constexpr const char* kZoom = "ViewZoom";
  static constexpr const char* kTurn = "ViewTurn";
  static constexpr const char* kZoomRate = "ViewZoomRate";

  // ---- scene ----
  host::Ref<host::Transform> target;                 // the hook
  std::vector<host::Ref<host::Collider>> keepClear;  // the tower's colliders, kept out of
  float yaw = 200.0f;       // degrees about +Y of the camera's place round the target (0: +Z)
  float pitch = 22.0f;      // degrees above the target's horizontal plane
  float distance = 16.0f;   // metres from the target

  // ---- fixed ----
  float minDistance = 4.0f;
  float maxDistance = 60.0f;
  float minPitch = -20.0f;
  float maxPitch = 85.0f;
  float dragDegrees = 220.0f;     // degrees turned per screen height dragged
  float turnDegrees = 90.0f;      // degrees a second at full stick
  float zoomStep = 0.12f;         // share of the distance one wheel step takes off
  float zoomRate = 1.2f;          // e-folds of distance a second at full trigger
  float groundClearance = 0.6f;   // metres the camera stays above the ground
  float clearMargin = 0.8f;       // metres kept between the camera and a kept-clear box

  // Applies this frame's input and places the camera.
  void LateUpdate() override;
  // Places the camera for yaw, pitch and distance as they are, within the limits.
  void Place();
  // Where the camera goes for a target, a wanted place, the ground's height and the boxes kept
  // clear: the wanted place, pulled in along the line to the target where it would pass through a
  // box grown by `margin`, then raised to `groundY + clearance`, then pushed sideways out of any
  // grown box it still stands in.
  static host::Vec3 Clear(const host::Vec3& targetPos, const host::Vec3& wanted, float groundY, float clearance,
                          const std::vector<host::Bounds>& boxes, float margin);

  void Start() override;

 private:
  float groundY_ = 0.0f;
};
