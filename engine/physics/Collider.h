#pragma once
// Collider: a shape on an object. A solid collider belongs to the nearest enabled Rigidbody on
// its object or an ancestor (part of that body's compound, placed by the transforms in between);
// with no body up the tree it is static scenery. A trigger collider reports overlaps
// (OnTriggerEnter/Stay/Exit) and never pushes; it follows its body the same way.
//
// The collider takes part while the component is enabled and its object active; disabling,
// deactivating or destroying it ends its pairs with exit callbacks at once. Field, transform and
// layer changes take effect at the next physics step. The object's layer filters it through the
// collision matrix of the PhysicsWorld.

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Bounds.h"

class btCollisionObject;
class btCollisionShape;

namespace host {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
  HOST_COMPONENT(Collider)
 public:
  Collider();
  ~Collider() override;
  static void Describe(TypeBuilder<Collider>& t);

  bool isTrigger = false;

  // The body this collider belongs to now: the nearest enabled Rigidbody on its object or an
  // ancestor; none for a static collider.
  Rigidbody* attachedRigidbody() const;
  // World-space box around the shape at the transform's current pose.
  Bounds bounds() const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // The shape's centre in the object's frame (before scaling) and its half extents in metres for
  // the object's world scale; together they decide when the Bullet shape must be rebuilt.
  virtual Vec3 ShapeCenter() const = 0;
  virtual Vec3 ShapeHalfExtents(const Vec3& lossyScale) const = 0;
  virtual std::shared_ptr<btCollisionShape> CreateShape(const Vec3& halfExtents) const = 0;

 private:
  friend class PhysicsWorld;
  friend struct PairFilter;
  friend class Rigidbody;
  friend class ContactTracker;

  // Re-reads owner, layer, shape and placement at a sync and says what changed.
  struct Refresh {
    bool ownerChanged = false;
    Rigidbody* previousOwner = nullptr;
    bool shapeChanged = false;    // shape size or layer
    bool triggerChanged = false;
    bool placeChanged = false;    // pose relative to the owner, or world pose when static
  };
  Refresh RefreshState(Rigidbody* owner);
  // Placement now, without caching (see placePos_).
  void ComputePlacement(Rigidbody* owner, Vec3& pos, Quat& rot) const;

  PhysicsWorld* world_ = nullptr;
  std::uint32_t serial_ = 0;  // creation order in the world; 0 before the first enable

  Rigidbody* owner_ = nullptr;  // as of the last sync
  Rigidbody* bodyOn_ = nullptr;  // the body BodyOn found for it, as of this PhysicsWorld::treeStamp()
  std::uint64_t bodyOnHierarchy_ = 0, bodyOnBodies_ = 0;
  // The physics callbacks (TypeInfo Hook bits) that some component on its own object, or on its
  // body's object when that is another, overrides; worked out at a sync from the component lists
  // of the versions below.
  std::uint16_t hearsOwn_ = kHookAll;
  std::uint16_t hearsBody_ = 0;
  bool listens_ = true;  // either of them is not empty
  const Object* hearsBodyObject_ = nullptr;
  std::uint32_t hearsOwnVersion_ = 0, hearsBodyVersion_ = 0;
  bool hearsKnown_ = false;
  std::shared_ptr<btCollisionShape> shape_;
  Vec3 halfExtents_{-1, -1, -1};
  int appliedLayer_ = -1;
  bool appliedTrigger_ = false;
  // Placement: relative to the owner's object frame (unscaled) or, with no owner, world.
  Vec3 placePos_{0, 0, 0};
  Quat placeRot_{1, 0, 0, 0};
  bool placed_ = false;
  // What the placement was worked out from, so an unchanged one is not worked out again: the
  // owner, the shape's centre, the parents and active flags (Object::HierarchyEpoch) and, with no
  // owner, the transform's world stamp; with one, the newest local stamp of the transforms from
  // the collider's up to the body's and the body's world scale.
  Rigidbody* placeOwner_ = nullptr;
  Vec3 placeCenter_{0, 0, 0};
  std::uint64_t placeHierarchy_ = 0;
  std::uint64_t placeStamp_ = 0;
  Vec3 placeTopScale_{0, 0, 0};
  // A collision object of its own: static solids and every trigger.
  std::unique_ptr<btCollisionObject> standalone_;
  std::shared_ptr<btCollisionShape> standaloneShape_;  // the shape it was made with, kept alive
  bool standaloneInWorld_ = false;
  bool standaloneDirty_ = true;
  bool ridingStill_ = false;  // placed on its body while the body slept, at the last sync
  std::uint64_t standaloneMadeAtStep_ = 0;  // the world's step count when the object was made
};

}  // namespace host
