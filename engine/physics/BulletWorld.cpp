#include "engine/physics/BulletWorld.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

// Bullet's own order for deterministic pairs: by the proxies' ids, highest first.
struct ByProxyIds {
  bool operator()(const KeptOrderPairCache::PairIndex& a, const KeptOrderPairCache::PairIndex& b) const {
    return a.uid0 > b.uid0 || (a.uid0 == b.uid0 && a.uid1 > b.uid1);
  }
};

}  // namespace

void KeptOrderPairCache::processAllOverlappingPairs(btOverlapCallback* callback, btDispatcher* dispatcher,
                                                    const btDispatcherInfo& dispatchInfo) {
  if (!dispatchInfo.m_deterministicOverlappingPairs) {
    processAllOverlappingPairs(callback, dispatcher);
    return;
  }
  btBroadphasePairArray& pairs = getOverlappingPairArray();
  // Kept from step to step, grown by doubling (resize alone would grow it a pair at a time).
  if (order_.capacity() < pairs.size()) order_.reserve(2 * pairs.size());
  order_.resize(pairs.size());
  for (int i = 0; i < order_.size(); ++i) {
    const btBroadphasePair& p = pairs[i];
    order_[i] = {i, p.m_pProxy0 ? p.m_pProxy0->m_uniqueId : -1, p.m_pProxy1 ? p.m_pProxy1->m_uniqueId : -1};
  }
  order_.quickSort(ByProxyIds());
  // As Bullet does it: a pair the callback removes leaves the position to whatever took its place.
  for (int i = 0; i < order_.size();) {
    btBroadphasePair* pair = &pairs[order_[i].index];
    if (callback->processOverlap(*pair)) removeOverlappingPair(pair->m_pProxy0, pair->m_pProxy1, dispatcher);
    else ++i;
  }
}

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
