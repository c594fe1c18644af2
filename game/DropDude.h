#pragma once
// DropDude: completes the hook assembly when the scene starts and draws its cable. The hoist joint
// (a SpringJoint on the hook whose connected body is the trolley) is connected to the object named
// "Trolley" when the scene left it unconnected; after every frame a three-point line runs from the
// hook to the trolley. It also builds a thin box collider along the cable, on an object named
// "RopeCollider" (layer 8) with a RopeCollider component; the collider starts disabled and nothing
// in the game enables it: scenes may.
//
// BreakAnchorPoint and CheckStopped let a scene release the assembly from its anchor and ask
// whether it has come to rest once the stop watch is armed (guyDropped).

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/scene/LineRenderer.h"

class DropDude : public host::Component {
  HOST_COMPONENT(DropDude)
 public:
  static void Describe(host::TypeBuilder<DropDude>& t);

  // Bodies whose object name contains this (case-sensitive) are left out of `rigidbodies`.
  static constexpr const char* kJointNameFragment = "Joint";
  static constexpr const char* kTrolleyName = "Trolley";
  static constexpr const char* kRopeObjectName = "RopeCollider";
  static constexpr int kRopeSetupLayer = 9;
  static constexpr int kRopeLayer = 8;
  static constexpr float kRopeThickness = 0.1f;  // metres, the collider's two short sides

  // ---- scene ----
  host::Ref<host::SpringJoint> ropeJoint;  // its object is the hook end; its connected body the anchor
  bool guyDropped = false;                 // arms the stop watch of CheckStopped

  // ---- state ----
  std::vector<host::Ref<host::Rigidbody>> rigidbodies;  // the assembly's bodies, in tree order
  host::Ref<host::LineRenderer> line;                   // the drawn cable: three points
  host::Ref<host::BoxCollider> col;                     // the cable's collider
  bool checkingForStoppage = false;                     // a listed body has gone faster than 0.5 m/s
  float currentVelocity = 0.0f;                         // mean speed, as of the last CheckStopped

  // Frees the anchor (the connected body: dynamic, with gravity), enables the collider on its
  // object and disables the cable's collider.
  void BreakAnchorPoint();
  // Mean speed of the listed bodies (stored in currentVelocity); true when it is below 0.4 m/s
  // and the stop watch has seen the assembly move.
  bool CheckStopped();
  // Lays the cable's box between two world points, judged in the X-Y plane only: its long side
  // (local X) from one to the other, turned about world Z by the slope's angle.
  void UpdateCollider(const host::Vec3& startPos, const host::Vec3& endPos);

  void Start() override;
  void Update() override;
  void LateUpdate() override;
};
