/*
 * Builds a Bullet hinge and keeps its motor and limits in step with the component's fields.
 * CreateConstraint marks the applied copies as stale; UpdateConstraint then pushes just the
 * settings that differ from those copies and reports whether it pushed any.
 */
#include "engine/physics/HingeJoint.h"

#include <algorithm>

#include "engine/physics/BulletMath.h"

namespace host {

HOST_DEFINE_TYPE(HingeJoint, "HingeJoint")

void HingeJoint::Describe(TypeBuilder<HingeJoint>& t) {
  t.Base<Joint>()
      .Field("useMotor", &HingeJoint::useMotor)
      .Field("motor", &HingeJoint::motor)
      .Field("useLimits", &HingeJoint::useLimits)
      .Field("limits", &HingeJoint::limits);
}

std::unique_ptr<btTypedConstraint> HingeJoint::CreateConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                                const btTransform& frameB) {
  appliedDt_ = -1.0f;  // a new constraint takes every setting
  return std::make_unique<btHingeConstraint>(a, b, frameA, frameB, false);
}

bool HingeJoint::UpdateConstraint(btTypedConstraint& c, float dt) {
  auto& hinge = static_cast<btHingeConstraint&>(c);
  const bool fresh = appliedDt_ < 0.0f;
  bool changed = false;
  // dt counts as a motor setting because the bound passed below scales with it: a force of 10 at a
  // step of 0.02 s allows an impulse of 0.2, so a new step length needs a new bound.
  if (fresh || useMotor != appliedUseMotor_ || !(motor == appliedMotor_) || dt != appliedDt_) {
    // Bullet's motor works in impulse per step: the torque bound times the step.
    hinge.enableAngularMotor(useMotor, glm::radians(motor.targetVelocity), std::max(0.0f, motor.force) * dt);
    appliedUseMotor_ = useMotor;
    appliedMotor_ = motor;
    appliedDt_ = dt;
    changed = true;
  }
  if (fresh || useLimits != appliedUseLimits_ || !(limits == appliedLimits_)) {
    if (useLimits) {
      const float lo = std::clamp(limits.min, -180.0f, 180.0f);
      // lo is the lower bound here, so reversed limits can't turn into Bullet's "free" setting:
      // min 30 with max 10 gives 30 to 30, a locked hinge.
      const float hi = std::clamp(limits.max, lo, 180.0f);
      hinge.setLimit(glm::radians(lo), glm::radians(hi));
    } else {
      hinge.setLimit(1, -1);  // low above high: free
    }
    appliedUseLimits_ = useLimits;
    appliedLimits_ = limits;
    changed = true;
  }
  return changed;
}

float HingeJoint::angle() const {
  auto* hinge = static_cast<btHingeConstraint*>(constraint());
  return hinge ? glm::degrees(hinge->getHingeAngle()) : 0.0f;
}

float HingeJoint::velocity() const {
  auto* hinge = static_cast<btHingeConstraint*>(constraint());
  if (!hinge) return 0.0f;
  const btRigidBody& a = hinge->getRigidBodyA();
  const btRigidBody& b = hinge->getRigidBodyB();
  // Bullet hinges turn about the z axis of their frame, column 2, here taken from a's local frame
  // into the world.
  const btVector3 worldAxis = a.getCenterOfMassTransform().getBasis() * hinge->getAFrame().getBasis().getColumn(2);
  return glm::degrees((a.getAngularVelocity() - b.getAngularVelocity()).dot(worldAxis));
}

}  // namespace host
