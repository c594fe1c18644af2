#include "engine/physics/BulletWorld.h"

#include <algorithm>
#include <cmath>

namespace host {

BulletWorld::BulletWorld(const btVector3& gravity) {
  world.setGravity(gravity);
  // Pairs in a fixed order, so equal runs give equal results.
  world.getDispatchInfo().m_deterministicOverlappingPairs = true;
  // Every penetration is resolved by split impulses: contact impulses then carry exactly the
  // velocity change (an impact reports m·v, a resting box m·g·dt) and nothing bounces off a
  // deep contact.
  btContactSolverInfo& info = world.getSolverInfo();
  info.m_splitImpulse = 1;
  info.m_splitImpulsePenetrationThreshold = 0;
  // Static objects' bounds are refreshed when they are moved, not every step.
  world.setForceUpdateAllAabbs(false);
}

int WeldSolverIterations(const btRigidBody& a, const btRigidBody& b) {
  const btScalar ia = a.getInvMass(), ib = b.getInvMass();
  if (ia <= 0 || ib <= 0) return -1;
  const double ratio = std::max(ia, ib) / std::min(ia, ib);
  const double n = std::ceil(kWeldIterationsPerMassRatio * ratio);
  return static_cast<int>(std::clamp(n, double(kWeldIterationsMin), double(kWeldIterationsMax)));
}

void TuneSolverIterations(const std::vector<btTypedConstraint*>& welds, const std::vector<btTypedConstraint*>& cables) {
  for (btTypedConstraint* w : welds)
    w->setOverrideNumSolverIterations(WeldSolverIterations(w->getRigidBodyA(), w->getRigidBodyB()));
  for (btTypedConstraint* c : cables) {
    int n = -1;
    for (const btTypedConstraint* w : welds)
      for (const btRigidBody* held : {&c->getRigidBodyA(), &c->getRigidBodyB()})
        if (held->getInvMass() > 0 && (&w->getRigidBodyA() == held || &w->getRigidBodyB() == held))
          n = std::max(n, w->getOverrideNumSolverIterations());
    c->setOverrideNumSolverIterations(n);
  }
}

}  // namespace host
