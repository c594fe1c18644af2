#pragma once
// Joint: ties the Rigidbody on its own object (body A, the one that moves) to connectedBody (body
// B) or, with none, to the world. Needs a Rigidbody on the same object; until both bodies are in
// the world the joint waits.
//
// Frames: `anchor` and `axis` are in the own object's frame. `connectedAnchor` is in the connected
// body's object frame (world space with no connected body); with autoConfigureConnectedAnchor it
// is computed when the joint is made (and whenever connectedBody changes) so both anchors meet,
// and written back into the field. The joint keeps the relative pose of the two bodies at that
// moment as its reference (hinge angle 0).
//
// Breaking: after every step the force and torque the joint applied are read (currentForce,
// currentTorque); when |force| >= breakForce or |torque| >= breakTorque the joint leaves the
// simulation at once, the "OnJointBreak" message goes to its object's components (argument: the
// joint, whose readouts still hold the values that broke it) and the component is destroyed at
// the end of the frame, so a Ref to it reads as none from then on. A break value of 0 breaks in
// the first step; the default, infinity, never breaks.

#include <cstdint>
#include <limits>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"

class btRigidBody;
class btTransform;
class btTypedConstraint;
struct btJointFeedback;

namespace host {

class PhysicsWorld;
class Rigidbody;

class Joint : public Component {
  HOST_COMPONENT(Joint)
 public:
  Joint();
  ~Joint() override;
  static void Describe(TypeBuilder<Joint>& t);

  Ref<Rigidbody> connectedBody;  // none: the world
  Vec3 anchor{0, 0, 0};
  Vec3 axis{1, 0, 0};
  bool autoConfigureConnectedAnchor = true;
  Vec3 connectedAnchor{0, 0, 0};
  float breakForce = std::numeric_limits<float>::infinity();   // N
  float breakTorque = std::numeric_limits<float>::infinity();  // N·m
  bool enableCollision = false;  // let the two bodies collide with each other

  // What the joint applied to its own body in the last step: force (N, world) and torque about
  // the anchor (N·m, world).
  Vec3 currentForce() const { return currentForce_; }
  Vec3 currentTorque() const { return currentTorque_; }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Makes the Bullet constraint. frameA/frameB are the joint frames (origin at the anchors, Z along
  // the axis) in each body's centre-of-mass frame; b is Bullet's fixed body for the world.
  virtual std::unique_ptr<btTypedConstraint> CreateConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                              const btTransform& frameB) = 0;
  // Copies the fields that may change every step (motor, limits, distances) into the constraint;
  // true when something changed (the bodies are woken).
  virtual bool UpdateConstraint(btTypedConstraint& constraint, float dt) = 0;
  btTypedConstraint* constraint() const { return constraint_.get(); }

 private:
  friend class PhysicsWorld;

  // Builds the constraint when it is missing and both bodies are ready, else refreshes its
  // parameters. False while it waits for a body.
  bool Build(PhysicsWorld& world, float dt);
  void CaptureFrames(Rigidbody& a, Rigidbody* b);
  void Remove();
  // Reads the feedback of the step; true when the joint must break.
  bool ReadFeedback();
  bool BuiltWith(const Rigidbody* body) const { return constraint_ && (builtA_ == body || builtB_ == body); }

  PhysicsWorld* world_ = nullptr;
  std::uint32_t serial_ = 0;
  std::unique_ptr<btTypedConstraint> constraint_;
  std::unique_ptr<btJointFeedback> feedback_;
  Rigidbody* builtA_ = nullptr;
  Rigidbody* builtB_ = nullptr;
  std::uint32_t builtGenerationA_ = 0;
  std::uint32_t builtGenerationB_ = 0;
  // The connected body the reference frames were captured for (identity only).
  const void* framesFor_ = nullptr;
  bool hasFrames_ = false;
  // Joint frames in the own object's frame and in the connected object's frame (world without).
  Vec3 framePosA_{0, 0, 0};
  Quat frameRotA_{1, 0, 0, 0};
  Vec3 framePosB_{0, 0, 0};
  Quat frameRotB_{1, 0, 0, 0};
  Vec3 pivotInA_{0, 0, 0};  // the anchor in body A's centre-of-mass frame, as built
  bool appliedEnableCollision_ = false;
  bool broken_ = false;
  bool warned_ = false;
  Vec3 currentForce_{0, 0, 0};
  Vec3 currentTorque_{0, 0, 0};
};

}  // namespace host
