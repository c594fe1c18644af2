#pragma once
// HingeJoint: lets its body turn about `axis` through `anchor` relative to the connected body (or
// the world). Angles and speeds are right-handed about the axis, of the own body relative to the
// connected one, in degrees: a motor with a positive targetVelocity turns the own body
// counter-clockwise seen from the tip of the axis.

#include "engine/physics/Joint.h"
#include "engine/physics/JointLimits.h"
#include "engine/physics/JointMotor.h"

namespace host {

class HingeJoint final : public Joint {
  HOST_COMPONENT(HingeJoint)
 public:
  static void Describe(TypeBuilder<HingeJoint>& t);

  bool useMotor = false;
  JointMotor motor;  // drives toward targetVelocity with at most `force` N·m
  bool useLimits = false;
  JointLimits limits;

  // Angle from the pose the joint was made in (degrees, -180..180); 0 before it is made.
  float angle() const;
  // Angular speed about the axis (degrees per second).
  float velocity() const;

 protected:
  std::unique_ptr<btTypedConstraint> CreateConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                      const btTransform& frameB) override;
  bool UpdateConstraint(btTypedConstraint& constraint, float dt) override;

 private:
  bool appliedUseMotor_ = false;
  JointMotor appliedMotor_{};
  float appliedDt_ = 0.0f;
  bool appliedUseLimits_ = false;
  JointLimits appliedLimits_{};
};

}  // namespace host
