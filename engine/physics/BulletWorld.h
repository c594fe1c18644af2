#pragma once
// The Bullet world with the runtime's settings. PhysicsWorld steps one, and the benchmarks that
// compare the runtime against Bullet alone build theirs from the same place, so the two differ
// only in what the runtime adds on top.

#include <btBulletDynamicsCommon.h>

#include <vector>

namespace host {

// Bullet's pair cache, with the ordered pass over the pairs (deterministic pairs) done in an
// index kept from step to step instead of one allocated each step. Same order, same calls.
class KeptOrderPairCache final : public btHashedOverlappingPairCache {
 public:
  void processAllOverlappingPairs(btOverlapCallback* callback, btDispatcher* dispatcher) override {
    btHashedOverlappingPairCache::processAllOverlappingPairs(callback, dispatcher);
  }
  void processAllOverlappingPairs(btOverlapCallback* callback, btDispatcher* dispatcher,
                                  const btDispatcherInfo& dispatchInfo) override;

  struct PairIndex {
    int index;
    int uid0, uid1;
  };

 private:
  btAlignedObjectArray<PairIndex> order_;
};

struct BulletWorld {
  explicit BulletWorld(const btVector3& gravity);
  BulletWorld(const BulletWorld&) = delete;
  BulletWorld& operator=(const BulletWorld&) = delete;

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  KeptOrderPairCache pairs;
  btDbvtBroadphase broadphase{&pairs};
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

// Solver iterations of welds and of the cables that hold welded bodies. Sequential impulses
// converge the slower the more the masses on the two sides of a weld differ, so a weld gets
// iterations in proportion to its bodies' mass ratio (within bounds), and a cable holding a
// welded body gets those of the weld; every other constraint, and a weld to something that
// does not move, keeps the world's count. The runtime sets them before each step; a benchmark's
// Bullet-alone reference calls the same.
inline constexpr int kWeldIterationsPerMassRatio = 10;
inline constexpr int kWeldIterationsMin = 30;
inline constexpr int kWeldIterationsMax = 200;
int WeldSolverIterations(const btRigidBody& a, const btRigidBody& b);
void TuneSolverIterations(const std::vector<btTypedConstraint*>& welds, const std::vector<btTypedConstraint*>& cables);

}  // namespace host
