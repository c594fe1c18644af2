/*
 * Registers a collider with the runtime's PhysicsWorld on enable and works out what changed about
 * it between refreshes. RefreshState compares owner, shape, layer, trigger flag and placement with
 * the values cached by the previous call, then overwrites them, so a change is reported once and
 * the caller must act on it then. ComputePlacement turns the subclass's centre into a pose in the
 * owner's frame, or in the world without an owner. bounds() and attachedRigidbody() read the live
 * transforms and components instead of the caches.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Object.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace host {

HOST_DEFINE_TYPE(Collider, "Collider")

void Collider::Describe(TypeBuilder<Collider>& t) { t.Field("isTrigger", &Collider::isTrigger); }

Collider::Collider() = default;

Collider::~Collider() {
  // Normally gone with OnDisable; a collider freed while registered must not stay in Bullet.
  if (world_) world_->ForgetCollider(*this);
}

void Collider::OnEnable() {
  Runtime* r = gameObject().runtime();
  HOST_ASSERT(r, "a Collider enabled outside a runtime");
  r->Service<PhysicsWorld>().AddCollider(*this);
}

void Collider::OnDisable() {
  if (world_) world_->RemoveCollider(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  // A body whose world_ is null is passed over and the search goes on upwards.
  for (const Transform* t = &transform(); t; t = t->parent())
    for (const auto& c : t->gameObject().components())
      if (auto* body = dynamic_cast<Rigidbody*>(c.get()); body && body->world_) return body;
  return nullptr;
}

Bounds Collider::bounds() const {
  const Transform& t = transform();
  const Vec3 e = ShapeHalfExtents(t.lossyScale());
  const glm::mat3 r = glm::mat3_cast(t.rotation());
  Bounds b;
  b.center = t.TransformPoint(ShapeCenter());
  // Absolute values keep rotated axes from cancelling out: half extents (1, 2, 3) turned 90
  // degrees about z give (2, 1, 3).
  for (int axis = 0; axis < 3; ++axis)
    b.extents[axis] = std::abs(r[0][axis]) * e.x + std::abs(r[1][axis]) * e.y + std::abs(r[2][axis]) * e.z;
  return b;
}

void Collider::ComputePlacement(Rigidbody* owner, Vec3& pos, Quat& rot) const {
  const Transform& self = transform();
  if (!owner) {
    pos = self.TransformPoint(ShapeCenter());
    rot = self.rotation();
    return;
  }
  // Through the local transforms up to the body's object, so the result does not depend on where
  // the body is (no rounding noise from its world pose); the body frame itself is unscaled.
  const Transform& top = owner->transform();
  Vec3 p = ShapeCenter();
  Quat q = kIdentityQuat;
  // Stops below the body's object, whose scale is applied after the loop. A centre at x 0.5 under
  // scale 2 and position 1 gives 2; a body scale of 3 makes that 6.
  for (const Transform* t = &self; t && t != &top; t = t->parent()) {
    p = t->localPosition() + t->localRotation() * (t->localScale() * p);
    q = t->localRotation() * q;
  }
  pos = top.lossyScale() * p;
  rot = q;
}

Collider::Refresh Collider::RefreshState(Rigidbody* owner) {
  Refresh r;
  if (owner != owner_) {
    r.ownerChanged = true;
    r.previousOwner = owner_;
    owner_ = owner;
  }
  const Vec3 e = ShapeHalfExtents(transform().lossyScale());
  if (!shape_ || e != halfExtents_) {
    halfExtents_ = e;
    shape_ = CreateShape(e);
    shape_->setUserPointer(this);
    // The layer is stored on the shape, so a new shape needs it written again.
    appliedLayer_ = -1;
    r.shapeChanged = true;
  }
  // Layers outside 0-31 count as 0.
  const int layer = gameObject().layer >= 0 && gameObject().layer < 32 ? gameObject().layer : 0;
  if (layer != appliedLayer_) {
    appliedLayer_ = layer;
    shape_->setUserIndex(layer);  // read by the compound child filter
    r.shapeChanged = true;
  }
  if (isTrigger != appliedTrigger_) {
    appliedTrigger_ = isTrigger;
    r.triggerChanged = true;
  }
  const Vec3 center = ShapeCenter();
  const std::uint64_t hierarchy = Object::HierarchyEpoch();
  std::uint64_t stamp = 0;
  Vec3 topScale(0.0f);
  if (!owner) {
    stamp = transform().worldStamp();
  } else {
    const Transform& top = owner->transform();
    // The body's own transform is left out, so its motion alone does not force a new placement.
    for (const Transform* t = &transform(); t && t != &top; t = t->parent()) stamp = std::max(stamp, t->localStamp());
    topScale = top.lossyScale();
  }
  const auto same = [](const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; };
  if (placed_ && owner == placeOwner_ && same(center, placeCenter_) && hierarchy == placeHierarchy_ &&
      stamp == placeStamp_ && same(topScale, placeTopScale_))
    return r;  // placed from the same values as last time
  placeOwner_ = owner;
  placeCenter_ = center;
  placeHierarchy_ = hierarchy;
  placeStamp_ = stamp;
  placeTopScale_ = topScale;
  Vec3 p;
  Quat q;
  ComputePlacement(owner, p, q);
  // Different inputs can still give the same pose, which is not reported as a change.
  if (!placed_ || p != placePos_ || q != placeRot_) {
    placePos_ = p;
    placeRot_ = q;
    placed_ = true;
    r.placeChanged = true;
  }
  return r;
}

}  // namespace host
