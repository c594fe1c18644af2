#pragma once
// FixedJoint: welds its body to the connected body (or to the world) in the relative pose they
// have when the joint is made; made at run time it holds the bodies where they are.

#include "engine/physics/Joint.h"

namespace host {

class FixedJoint final : public Joint {
  HOST_COMPONENT(FixedJoint)
 public:
  static void Describe(TypeBuilder<FixedJoint>& t);

  // A weld often carries a heavy load on a light body: with Bullet's plain 10 iterations such a
  // pair sags apart by decimetres. Iterations by the bodies' mass ratio (WeldSolverIterations in
  // BulletWorld.h) and a stiff error correction keep it within a centimetre.
  static constexpr float kErrorReduction = 0.8f;  // Bullet's default is 0.2

 protected:
  std::unique_ptr<btTypedConstraint> CreateConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                      const btTransform& frameB) override;
  bool UpdateConstraint(btTypedConstraint& constraint, float dt) override;
};

}  // namespace host
