/*
 * Copies the joint's five fields into a CableConstraint when it is created and again at each
 * update, which also reports whether the constraint's values changed.
 */
#include "engine/physics/SpringJoint.h"

#include "engine/physics/CableConstraint.h"

namespace host {


HOST_DEFINE_TYPE(SpringJoint, "SpringJoint")

void SpringJoint::Describe(TypeBuilder<SpringJoint>& t) {
  t.Base<Joint>()
      .Field("spring", &SpringJoint::spring)
      .Field("damper", &SpringJoint::damper)
      .Field("minDistance", &SpringJoint::minDistance)
      .Field("maxDistance", &SpringJoint::maxDistance)
      .Field("tolerance", &SpringJoint::tolerance);
}

std::unique_ptr<btTypedConstraint> SpringJoint::CreateConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                                 const btTransform& frameB) {
  // Only the frames' origins are passed on; their rotations have no effect on this joint.
  auto cable = std::make_unique<CableConstraint>(a, b, frameA.getOrigin(), frameB.getOrigin());
  cable->SetRange(minDistance, maxDistance, tolerance);
  cable->SetSpring(spring, damper);
  return cable;
}

bool SpringJoint::UpdateConstraint(btTypedConstraint& c, float dt) {
  (void)dt;
  // The unchecked cast relies on CreateConstraint making nothing but a CableConstraint.
  auto& cable = static_cast<CableConstraint&>(c);
  // Both snapshots come from the constraint, not the fields; reeling maxDistance from 5 to 4 makes
  // entry 1 differ and returns true.
  const btScalar before[5] = {cable.minDistance(), cable.maxDistance(), cable.tolerance(), cable.spring(), cable.damper()};
  cable.SetRange(minDistance, maxDistance, tolerance);
  cable.SetSpring(spring, damper);
  const btScalar after[5] = {cable.minDistance(), cable.maxDistance(), cable.tolerance(), cable.spring(), cable.damper()};
  // A change wakes the bodies: reeling in must lift a hook that had come to rest.
  for (int i = 0; i < 5; ++i)
    if (before[i] != after[i]) return true;
  return false;
}

float SpringJoint::currentDistance() const {
  // A result of 0 can mean no constraint yet or coinciding anchors.
  auto* cable = static_cast<CableConstraint*>(constraint());
  return cable ? cable->Distance() : 0.0f;
}

}  // namespace host
