/*
 * Turns a ray into a Bullet ray test and the closest accepted hit into a RaycastHit. Raycast
 * checks its input, finds an existing PhysicsWorld without creating one, and runs the test with
 * NearestSolid, which screens each candidate before Bullet computes an exact hit. ObjectOf maps
 * Bullet objects back to engine objects, for the filter and for the result.
 */
#include "engine/physics/Raycast.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace host {
namespace {

// The user index says which type the user pointer holds, so it must be read before the cast; an
// untagged object gives null.
Object* ObjectOf(const btCollisionObject* o) {
  switch (o->getUserIndex()) {
    case bt::kBodyTag: return &static_cast<Rigidbody*>(o->getUserPointer())->gameObject();
    case bt::kColliderTag: return &static_cast<Collider*>(o->getUserPointer())->gameObject();
    default: return nullptr;
  }
}

// Walks from the object up through its parents, so a root itself counts as under its own tree.
bool Under(const Object& o, const std::vector<const Transform*>& roots) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    for (const Transform* r : roots)
      if (t == r) return true;
  return false;
}

// Bullet's closest-hit callback, skipping triggers and the trees left out.
struct NearestSolid : btCollisionWorld::ClosestRayResultCallback {
  NearestSolid(const btVector3& from, const btVector3& to, const std::vector<const Transform*>& leaveOut)
      : ClosestRayResultCallback(from, to), leaveOut_(leaveOut) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
    const Object* owner = ObjectOf(o);
    if (!owner || Under(*owner, leaveOut_)) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
  const std::vector<const Transform*>& leaveOut_;
};

}  // namespace

std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                  const std::vector<const Transform*>& leaveOut) {
  const float len = glm::length(direction);
  // Written as negated comparisons so that NaN is refused too.
  if (!(len > 1e-6f) || !(maxDistance > 0.0f) || !std::isfinite(maxDistance)) return std::nullopt;
  Runtime* rt = Runtime::Current();
  if (!rt) return std::nullopt;
  PhysicsWorld* world = rt->FindService<PhysicsWorld>();
  if (!world) return std::nullopt;
  const btVector3 from = bt::ToBt(origin), to = bt::ToBt(origin + direction / len * maxDistance);
  NearestSolid cb(from, to, leaveOut);
  world->bulletWorld().rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.m_collisionObject) return std::nullopt;
  RaycastHit hit;
  hit.point = bt::FromBt(cb.m_hitPointWorld);
  hit.normal = bt::FromBt(cb.m_hitNormalWorld);
  // The fraction runs from 0 to 1 along the segment: 0.25 of a 20 m ray is 5 m.
  hit.distance = cb.m_closestHitFraction * maxDistance;
  hit.object = ObjectOf(cb.m_collisionObject);
  return hit;
}

}  // namespace host
