#pragma once
// SpringJoint: keeps the distance between the two anchors within [minDistance, maxDistance]; it
// pulls only while the distance exceeds maxDistance, pushes only while it is below minDistance and
// does nothing in between. The crane's hoist cable is one, reeled by changing maxDistance every
// step: a change counts in the next world step (one made in FixedUpdate, in that very step), and
// negative values count as 0.
//
// spring (N/m) and damper (N·s/m) set how hard it pulls back: force = spring × (excess −
// tolerance) + damper × separating speed. A spring too stiff for the step to integrate (spring ×
// dt² at or above 1/16 of the mass the cable moves, the hook's own for an anchor at its centre) is
// an inextensible cable instead: it catches what falls into it without overshoot and takes back
// any excess beyond the tolerance within the step, whatever hangs on the hook. tolerance (m) is
// the excess left alone, so a taut cable rests instead of jittering.

#include "engine/physics/Joint.h"

namespace host {

class SpringJoint final : public Joint {
  HOST_COMPONENT(SpringJoint)
 public:
  static void Describe(TypeBuilder<SpringJoint>& t);

  float spring = 10.0f;
  float damper = 0.2f;
  float minDistance = 0.0f;
  float maxDistance = 0.0f;
  float tolerance = 0.025f;

  // Solver iterations of the cable's row: the world's, or while a load is welded to the hook
  // those of the weld, so the two converge together (TuneSolverIterations in BulletWorld.h).

  // Distance between the two anchors in the world now (0 before the joint is made).
  float currentDistance() const;

 protected:
  std::unique_ptr<btTypedConstraint> CreateConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                      const btTransform& frameB) override;
  bool UpdateConstraint(btTypedConstraint& constraint, float dt) override;
};

}  // namespace host
