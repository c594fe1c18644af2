/*
 * Builds a Bullet fixed constraint between two bodies from the given frames, with a stiffer error
 * correction on its six rows. No setting is tracked afterwards, so the update reports no change.
 */
#include "engine/physics/FixedJoint.h"

#include <btBulletDynamicsCommon.h>

namespace host {

HOST_DEFINE_TYPE(FixedJoint, "FixedJoint")

void FixedJoint::Describe(TypeBuilder<FixedJoint>& t) { t.Base<Joint>(); }

std::unique_ptr<btTypedConstraint> FixedJoint::CreateConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                                const btTransform& frameB) {
  auto weld = std::make_unique<btFixedConstraint>(a, b, frameA, frameB);
  for (int row = 0; row < 6; ++row) weld->setParam(BT_CONSTRAINT_STOP_ERP, kErrorReduction, row);
  return weld;
}

bool FixedJoint::UpdateConstraint(btTypedConstraint&, float) { return false; }

}  // namespace host
