/*
 * Mirrors the registered bodies, colliders and joints into a Bullet world, steps it and writes the
 * poses back to the transforms. Registering a component mostly just sets flags; a later Sync
 * compares it with what was last applied and rebuilds or moves the Bullet objects that differ.
 * BeforeFixedUpdate does a full sync, then Step syncs again, simulates, writes back, breaks
 * overloaded joints and dispatches contacts. The collision matrix feeds both the broadphase masks
 * and the child-shape filter. The JSON bindings for motors and limits are registered here too.
 */
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <mutex>

#include "engine/content/FieldBinding.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/ContactTracker.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"

namespace host {

namespace {

constexpr const char* kMatrixPath = "ProjectSettings/Physics";

// The live world's matrix, for Bullet's compound child filters (plain functions; one runtime, so
// one world, exists at a time).
const CollisionMatrix* gMatrix = nullptr;

// The shape's user index holds its collider's layer. A body carries its solid colliders in one
// compound, so the broadphase can only judge the body as a whole; this settles each pair of child
// shapes by layer.
bool ChildLayersCollide(const btCollisionShape* s0, const btCollisionShape* s1) {
  if (!gMatrix) return true;
  const int a = s0->getUserIndex();
  const int b = s1->getUserIndex();
  if (a < 0 || b < 0) return true;  // not a collider's shape (a compound, an empty shape)
  return gMatrix->Collides(a, b);
}

enum class Motion { Static, Kinematic, Dynamic };

// What the pair rules need to know of one collision object. The defaults stand for an object with
// neither tag: static, solid and without a body.
struct ProxySide {
  const Rigidbody* owner = nullptr;
  bool trigger = false;
  Motion motion = Motion::Static;
};

}  // namespace

// Which broadphase pairs exist at all: the layers' groups and masks, then our rules. Static
// colliders and kinematic bodies never report contacts among themselves, a trigger needs a body on
// one side, and a body never meets its own colliders.
struct PairFilter final : btOverlapFilterCallback {
  // Reads the applied values, not the component's current fields, so the answer matches what
  // Bullet was last given. After a change of motion type or trigger state the object must be
  // re-added for its pairs to be judged again.
  static ProxySide Side(const btCollisionObject* o) {
    ProxySide s;
    if (o->getUserIndex() == bt::kBodyTag) {
      s.owner = static_cast<const Rigidbody*>(o->getUserPointer());
      s.motion = s.owner->appliedKinematic_ ? Motion::Kinematic : Motion::Dynamic;
    } else if (o->getUserIndex() == bt::kColliderTag) {
      const auto* c = static_cast<const Collider*>(o->getUserPointer());
      s.owner = c->owner_;
      s.trigger = c->appliedTrigger_;
      s.motion = !s.owner ? Motion::Static : s.owner->appliedKinematic_ ? Motion::Kinematic : Motion::Dynamic;
    }
    return s;
  }

  // Both objects must accept each other's layer before the motion rules count. Example: against a
  // static wall, a trigger on a kinematic body passes (one side is not static), while a solid
  // collider of the same body does not (neither side is dynamic).
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const ProxySide a = Side(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const ProxySide b = Side(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (a.owner && a.owner == b.owner) return false;
    if (!a.trigger && !b.trigger) return a.motion == Motion::Dynamic || b.motion == Motion::Dynamic;
    return a.motion != Motion::Static || b.motion != Motion::Static;
  }
};

// Keeps the filter beside the Bullet world, whose pair cache holds only a raw pointer to it.
struct BulletParts : BulletWorld {
  using BulletWorld::BulletWorld;
  PairFilter filter;
};

// ---------------------------------------------------------------- the world

PhysicsWorld::PhysicsWorld(Runtime& runtime)
    : runtime_(runtime), bullet_(std::make_unique<BulletParts>(btVector3(0, 0, 0))),
      contacts_(std::make_unique<ContactTracker>()) {
  btDiscreteDynamicsWorld& w = bullet_->world;
  w.setGravity(bt::ToBt(gravity_));
  // Has to be in place before the first object is added, because Bullet asks the filter when a
  // pair is formed.
  w.getPairCache()->setOverlapFilterCallback(&bullet_->filter);
  gMatrix = &matrix_;
  gCompoundChildShapePairCallback = &ChildLayersCollide;
  gCompoundCompoundChildShapePairCallback = &ChildLayersCollide;
  RegisterPhysicsTypes();
  // A malformed file has been logged; every layer then collides.
  (void)LoadCollisionMatrix();
  runtime_.SetPhysics(this);
}

PhysicsWorld::~PhysicsWorld() {
  // Components normally leave with their scenes first; whatever is left goes now.
  for (Joint* j : std::vector<Joint*>(joints_)) RemoveJoint(*j);
  // The loops walk copies because each removal erases from the registry itself. Joints go before
  // bodies, so no constraint is left pointing at a freed body.
  for (Collider* c : std::vector<Collider*>(colliders_)) ForgetCollider(*c);
  for (Rigidbody* b : std::vector<Rigidbody*>(bodies_)) RemoveBody(*b);
  if (runtime_.physics() == this) runtime_.SetPhysics(nullptr);
  // The globals are cleared only while they still point at this world's matrix; those set by
  // another world stay.
  if (gMatrix == &matrix_) {
    gMatrix = nullptr;
    gCompoundChildShapePairCallback = nullptr;
    gCompoundCompoundChildShapePairCallback = nullptr;
  }
}

PhysicsWorld& PhysicsWorld::Current() { return RT().Service<PhysicsWorld>(); }

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() { return bullet_->world; }

// Sweeps an unrotated box along motion and returns the fraction of the way to the nearest hit:
// with a motion of 10 units and a hit after 4, about 0.4. Empty when nothing is hit or motion is
// zero. It sees the Bullet world as last synced, not transforms changed since.
std::optional<float> PhysicsWorld::SweepBox(const Vec3& center, const Vec3& halfExtents, const Vec3& motion,
                                            std::initializer_list<const Rigidbody*> ignore) {
  struct Nearest final : btCollisionWorld::ClosestConvexResultCallback {
    Nearest(const btVector3& from, const btVector3& to, std::initializer_list<const Rigidbody*> skip)
        : ClosestConvexResultCallback(from, to), ignore(skip) {}
    // Replaces Bullet's own test of groups and masks, so layers play no part in a sweep. Triggers
    // carry the no-response flag and are passed through.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (!o || (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
      // A collider with a collision object of its own and contact response is static scenery.
      if (o->getUserIndex() != bt::kBodyTag) return true;
      const auto* owner = static_cast<const Rigidbody*>(o->getUserPointer());
      return std::find(ignore.begin(), ignore.end(), owner) == ignore.end();
    }
    // Refers to the caller's array without copying the elements, which is enough because the
    // callback does not outlive the call.
    std::initializer_list<const Rigidbody*> ignore;
  };
  if (glm::dot(motion, motion) <= 0.0f) return std::nullopt;
  // Keeps flat boxes from having no thickness: half extents (0.5, 0, 0.5) become (0.5, 0.01, 0.5).
  const btBoxShape box(bt::ToBt(glm::max(halfExtents, Vec3(0.01f))));
  const btTransform from(btQuaternion::getIdentity(), bt::ToBt(center));
  const btTransform to(btQuaternion::getIdentity(), bt::ToBt(center + motion));
  Nearest nearest(from.getOrigin(), to.getOrigin(), ignore);
  bullet_->world.convexSweepTest(&box, from, to, nearest);
  if (!nearest.hasHit()) return std::nullopt;
  return nearest.m_closestHitFraction;
}

std::size_t PhysicsWorld::touchingPairCount() const { return contacts_->touchingCount(); }

void PhysicsWorld::SetGravity(const Vec3& g) {
  gravity_ = g;
  bullet_->world.setGravity(bt::ToBt(g));
  // Storing the opposite of the wanted setting makes the applied state look out of date, so the
  // next check of the body's settings cannot skip gravity.
  for (Rigidbody* b : bodies_)
    if (b->inWorld_) b->appliedGravity_ = !b->useGravity;  // re-applied at the next sync
}

int PhysicsWorld::solverIterations() const { return bullet_->world.getSolverInfo().m_numIterations; }

void PhysicsWorld::SetSolverIterations(int iterations) {
  bullet_->world.getSolverInfo().m_numIterations = std::max(1, iterations);
}

// ---------------------------------------------------------------- layers

void PhysicsWorld::MarkLayer(int layer) {
  // A changed row means new broadphase masks: the affected colliders are re-added at the sync.
  for (Collider* c : colliders_)
    if (layer < 0 || c->appliedLayer_ == layer) c->appliedLayer_ = -1;
  // Lets a change made during FixedUpdate reach the coming step, whose sync otherwise skips the
  // collider pass.
  structureChanged_ = true;
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a >= CollisionMatrix::kLayers || b < 0 || b >= CollisionMatrix::kLayers) {
    log::Error("SetLayerCollision({}, {}): layers are 0-31; nothing changed", a, b);
    return;
  }
  if (matrix_.Collides(a, b) == collide) return;
  matrix_.Set(a, b, collide);
  // Colliders on either layer hold a mask made from a changed row. When a equals b the second call
  // finds nothing left to mark, as the first has already set those colliders to -1.
  MarkLayer(a);
  MarkLayer(b);
}

void PhysicsWorld::SetCollisionMatrix(const CollisionMatrix& m) {
  if (m == matrix_) return;
  matrix_ = m;
  MarkLayer(-1);
}

// A missing file counts as success, since the matrix is optional; false means the file was there
// but could not be loaded or parsed.
bool PhysicsWorld::LoadCollisionMatrix() {
  if (!Resources::Resolve(kMatrixPath)) {
    log::Info("No {} under the content folder '{}': every layer collides with every layer", kMatrixPath,
              Resources::Root().string());
    return true;
  }
  AssetRef<TextAsset> text = Resources::LoadText(kMatrixPath);
  if (!text) return false;  // LoadText logged why
  // Parsed into a separate matrix, so an error halfway through leaves the one in use untouched.
  CollisionMatrix m;
  std::string why;
  if (!m.Parse(text->text, why)) {
    log::Error("{}: {}; the collision matrix stays as it was", kMatrixPath, why);
    return false;
  }
  SetCollisionMatrix(m);
  return true;
}

// ---------------------------------------------------------------- registration

namespace {
// Keeps a registry in creation order; `serial` reads an item's serial (members are private).
template <class T, class Serial>
void InsertBySerial(std::vector<T*>& list, T& item, Serial serial) {
  // A serial is given once and kept, so an item that is disabled and enabled again regains its old
  // place: with serials 2 and 9 in the list, 5 goes between them, not to the end.
  auto at = std::lower_bound(list.begin(), list.end(), serial(&item),
                             [&](const T* x, std::uint32_t s) { return serial(x) < s; });
  list.insert(at, &item);
}

template <class T>
void EraseItem(std::vector<T*>& list, const T& item) {
  list.erase(std::remove(list.begin(), list.end(), &item), list.end());
}
}  // namespace

void PhysicsWorld::AddBody(Rigidbody& b) {
  if (b.world_) return;
  structureChanged_ = true;
  ++bodiesEpoch_;
  if (!b.serial_) b.serial_ = NextSerial();
  b.world_ = this;
  // No Bullet body is made here; the flag has SyncBodies build it, once the collider pass has
  // found which shapes belong to it.
  b.needsRebuild_ = true;
  InsertBySerial(bodies_, b, [](const Rigidbody* x) { return x->serial_; });
  writeOrderDirty_ = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& b) {
  if (b.world_ != this) return;
  // Constraints refer to the Bullet body, so they must go before it is freed. The body in turn
  // goes before the compound and shapes it uses.
  DetachJoints(b);
  b.RemoveFromWorld();
  b.body_.reset();
  b.compound_.reset();
  b.heldShapes_.clear();
  b.solids_.clear();
  // Its colliders stay: at the next sync they belong to another body or become static.
  for (Collider* c : colliders_)
    if (c->owner_ == &b) {
      c->owner_ = nullptr;
      c->standaloneDirty_ = true;
    }
  // WriteBack reads through ancestorBody_, so no other body may keep a pointer to this one.
  for (Rigidbody* other : bodies_)
    if (other->ancestorBody_ == &b) other->ancestorBody_ = nullptr;
  EraseItem(bodies_, b);
  EraseItem(writeOrder_, b);
  structureChanged_ = true;
  ++bodiesEpoch_;
  b.world_ = nullptr;
  b.needsRebuild_ = true;
}

void PhysicsWorld::AddCollider(Collider& c) {
  if (c.world_) return;
  structureChanged_ = true;
  if (!c.serial_) c.serial_ = NextSerial();
  c.world_ = this;
  c.owner_ = nullptr;
  // Layer -1 matches no real layer. With the resets around it, nothing remembered from an earlier
  // registration passes for current at the next sync.
  c.appliedLayer_ = -1;
  c.placed_ = false;
  c.hearsKnown_ = false;
  c.standaloneDirty_ = true;
  InsertBySerial(colliders_, c, [](const Collider* x) { return x->serial_; });
}

// Takes the collider out of Bullet and the registry but leaves owner_ set, because RemoveCollider
// still needs it while contacts end. The callers clear it.
void PhysicsWorld::DropCollider(Collider& c) {
  if (c.owner_) {
    c.owner_->needsRebuild_ = true;
    // The entry is nulled, not erased, so the others keep their positions until the body is
    // rebuilt.
    for (Collider*& s : c.owner_->solids_)
      if (s == &c) s = nullptr;
  }
  if (c.standalone_) {
    if (c.standaloneInWorld_) bullet_->world.removeCollisionObject(c.standalone_.get());
    c.standaloneInWorld_ = false;
    c.standalone_.reset();
    c.standaloneShape_.reset();
  }
  EraseItem(colliders_, c);
  c.world_ = nullptr;
  structureChanged_ = true;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  if (c.world_ != this) return;
  DropCollider(c);
  // The exits still see the body it belonged to; a callback may even enable it again.
  contacts_->RemoveCollider(c);
  if (!c.world_) c.owner_ = nullptr;
}

// Clears the owner before the tracker is told, where RemoveCollider keeps it until afterwards.
void PhysicsWorld::ForgetCollider(Collider& c) {
  if (c.world_ != this) return;
  DropCollider(c);
  c.owner_ = nullptr;
  contacts_->ForgetCollider(c);
}

// Only registers the joint. SyncJoints makes the constraint, and tries again at each sync until
// both bodies are in the world.
void PhysicsWorld::AddJoint(Joint& j) {
  if (j.world_) return;
  if (!j.serial_) j.serial_ = NextSerial();
  j.world_ = this;
  InsertBySerial(joints_, j, [](const Joint* x) { return x->serial_; });
}

void PhysicsWorld::RemoveJoint(Joint& j) {
  if (j.world_ != this) return;
  // Must come before world_ is cleared: Joint::Remove takes the constraint out of Bullet through
  // that pointer.
  j.Remove();
  EraseItem(joints_, j);
  j.world_ = nullptr;
}

// Drops the constraints but keeps the joints registered, so SyncJoints can build them again on the
// new Bullet body. Their captured frames survive this, so a hinge keeps its zero angle while its
// connected body stays the same.
void PhysicsWorld::DetachJoints(const Rigidbody& b) {
  for (Joint* j : joints_)
    if (j->BuiltWith(&b)) j->Remove();
}

void PhysicsWorld::OnObjectDestroyed(Object& o) {
  // OnDisable has normally taken everything out already.
  for (const auto& c : o.components()) {
    // Each of these calls returns at once for a component that is no longer registered here.
    if (auto* j = dynamic_cast<Joint*>(c.get())) RemoveJoint(*j);
    else if (auto* col = dynamic_cast<Collider*>(c.get())) RemoveCollider(*col);
    else if (auto* b = dynamic_cast<Rigidbody*>(c.get())) RemoveBody(*b);
  }
}

// ---------------------------------------------------------------- sync

Rigidbody* PhysicsWorld::BodyOn(const Transform& from) const {
  // Rigidbody is final: comparing type tables is exact, and far cheaper than dynamic_cast.
  const TypeInfo& bodyType = Rigidbody::StaticType();
  // Starts at the object itself, so a body there wins over one further up. A body not registered
  // in this world is passed over: a collider under a disabled body belongs to the next enabled one
  // above, if there is one.
  for (const Transform* t = &from; t; t = t->parent())
    for (const auto& comp : t->gameObject().components())
      if (&comp->Type() == &bodyType) {
        auto* b = static_cast<Rigidbody*>(comp.get());
        if (b->world_ == this) return b;
      }
  return nullptr;
}

void PhysicsWorld::BeforeFixedUpdate(float dt) { Sync(dt, true); }

// The order matters. Colliders settle ownership and mark bodies for rebuilding; a rebuild drops
// joints and marks the body's triggers dirty; standalone objects then take their pose from the
// finished bodies; joints come last, when the bodies they need exist.
void PhysicsWorld::Sync(float dt, bool full) {
  // Colliders are polled in full once per step; again right before the world step only when
  // FixedUpdate added or removed bodies or colliders.
  if (full || structureChanged_) SyncColliders();
  structureChanged_ = false;
  SyncBodies(dt);
  for (Collider* c : colliders_) SyncStandalone(*c);
  SyncJoints(dt);
}

void PhysicsWorld::SyncColliders() {
  const TreeStamp stamp = treeStamp();
  for (Collider* c : colliders_) {
    // The walk up the parents is repeated only when the hierarchy or the set of bodies has changed
    // since the cached answer.
    if (TreeStamp{c->bodyOnHierarchy_, c->bodyOnBodies_} != stamp) {
      c->bodyOn_ = BodyOn(c->transform());
      c->bodyOnHierarchy_ = stamp.hierarchy;
      c->bodyOnBodies_ = stamp.bodies;
    }
    Rigidbody* owner = c->bodyOn_;
    // Has to be read before RefreshState, which updates owner_ and appliedTrigger_.
    const bool wasSolidPart = c->owner_ && !c->appliedTrigger_;
    const Collider::Refresh r = c->RefreshState(owner);
    // Who may take callbacks changes only with the objects' component lists.
    const Object* bodyObject = owner && &owner->gameObject() != &c->gameObject() ? &owner->gameObject() : nullptr;
    const std::uint32_t ownVersion = c->gameObject().componentsVersion();
    const std::uint32_t bodyVersion = bodyObject ? bodyObject->componentsVersion() : 0;
    if (!c->hearsKnown_ || r.ownerChanged || bodyObject != c->hearsBodyObject_ || ownVersion != c->hearsOwnVersion_ ||
        bodyVersion != c->hearsBodyVersion_) {
      c->hearsOwn_ = ContactTracker::Hears(c->gameObject());
      c->hearsBody_ = bodyObject ? ContactTracker::Hears(*bodyObject) : 0;
      c->listens_ = (c->hearsOwn_ | c->hearsBody_) != 0;
      c->hearsBodyObject_ = bodyObject;
      c->hearsOwnVersion_ = ownVersion;
      c->hearsBodyVersion_ = bodyVersion;
      c->hearsKnown_ = true;
    }
    const bool solidPart = c->owner_ && !c->appliedTrigger_;
    // Makes SyncStandalone place the collider once more even though its body is asleep.
    if (r.ownerChanged || r.placeChanged) c->ridingStill_ = false;
    if (r.ownerChanged) {
      if (r.previousOwner && wasSolidPart) r.previousOwner->needsRebuild_ = true;
      c->standaloneDirty_ = true;
    }
    // A solid part that becomes a trigger needs both marks: the body is rebuilt without its shape,
    // and the collider gets a collision object of its own. The way back needs the same two.
    if (r.triggerChanged) {
      if (c->owner_) c->owner_->needsRebuild_ = true;
      c->standaloneDirty_ = true;
    }
    if (solidPart && (r.ownerChanged || r.shapeChanged || r.placeChanged || r.triggerChanged)) c->owner_->needsRebuild_ = true;
    if (!solidPart && r.shapeChanged) c->standaloneDirty_ = true;
    // Moves the existing object instead of making a new one. Dirty colliders are left out because
    // SyncStandalone remakes them at the new place anyway, and those with an owner because they
    // are placed from their body there.
    if (!solidPart && !c->owner_ && r.placeChanged && c->standalone_ && c->standaloneInWorld_ && !c->standaloneDirty_) {
      // A static collider moved by code.
      c->standalone_->setWorldTransform(bt::ToBt(c->placePos_, c->placeRot_));
      bullet_->world.updateSingleAabb(c->standalone_.get());
    }
  }
}

void PhysicsWorld::SyncBodies(float dt) {
  const TreeStamp stamp = treeStamp();
  for (Rigidbody* b : bodies_) {
    // Nearest ancestor body and depth, for the write-back order.
    if (TreeStamp{b->ancestryHierarchy_, b->ancestryBodies_} != stamp) {
      // The search starts at the parent, so a body is never its own ancestor. Depth counts the
      // parents: 0 for a root object, 2 for a grandchild.
      const Transform* parent = b->transform().parent();
      Rigidbody* ancestor = parent ? BodyOn(*parent) : nullptr;
      int depth = 0;
      for (const Transform* t = parent; t; t = t->parent()) ++depth;
      if (depth != b->depth_) writeOrderDirty_ = true;
      b->ancestorBody_ = ancestor;
      b->depth_ = depth;
      b->ancestryHierarchy_ = stamp.hierarchy;
      b->ancestryBodies_ = stamp.bodies;
    }

    if (!b->needsRebuild_ && b->ApplySettings(dt, false)) b->needsRebuild_ = true;
    if (b->needsRebuild_) {
      solidsScratch_.clear();
      for (Collider* c : colliders_)
        if (c->owner_ == b && !c->appliedTrigger_) solidsScratch_.push_back(c);
      // Joints hold on to the old Bullet body, which Build is about to replace; SyncJoints
      // reconnects them later in the same sync.
      DetachJoints(*b);
      b->Build(*this, solidsScratch_, dt);
      // Its triggers are re-added too: the pair filter reads the body's motion type.
      for (Collider* c : colliders_)
        if (c->owner_ == b && c->appliedTrigger_) c->standaloneDirty_ = true;
      b->movePositionSet_ = b->moveRotationSet_ = false;
      continue;
    }

    const Vec3 p = b->transform().position();
    const Quat q = b->transform().rotation();
    // A request for only a position or only a rotation takes the other half from the transform.
    if (b->movePositionSet_ || b->moveRotationSet_) {
      const Vec3 targetPos = b->movePositionSet_ ? b->movePosition_ : p;
      const Quat targetRot = b->moveRotationSet_ ? b->moveRotation_ : q;
      // Kinematic: travel there during the step; dynamic: be placed there.
      b->PlaceBody(targetPos, targetRot, !b->appliedKinematic_);
      // Tells WriteBack that this kinematic body has a new pose to store. Dynamic bodies are
      // written back by their activity instead.
      b->moveApplied_ = b->appliedKinematic_;
      b->movePositionSet_ = b->moveRotationSet_ = false;
    } else if (p != b->syncedPos_ || q != b->syncedRot_) {
      b->PlaceBody(p, q, true);  // moved by code: teleport
    }
    // Remembers the pose that was read, not the target of a move. The transform stays put until
    // WriteBack, so the second sync before the step finds no difference and does not teleport a
    // kinematic body back to its start.
    b->syncedPos_ = p;
    b->syncedRot_ = q;
  }
}

namespace {
// A collider riding on a body sleeps with it: Bullet then skips its pairs with other sleepers.
int RidingState(const Rigidbody* owner) {
  return owner && owner->IsSleeping() ? ISLAND_SLEEPING : ACTIVE_TAG;
}
}  // namespace

void PhysicsWorld::SyncStandalone(Collider& c) {
  // A solid collider with an owner is part of its body's compound and needs no collision object of
  // its own.
  const bool needed = c.appliedTrigger_ || !c.owner_;
  if (!needed) {
    if (c.standalone_) {
      if (c.standaloneInWorld_) bullet_->world.removeCollisionObject(c.standalone_.get());
      c.standalone_.reset();
      c.standaloneShape_.reset();
      c.standaloneInWorld_ = false;
    }
    return;
  }
  const Rigidbody* owner = c.owner_ && c.owner_->inWorld_ ? c.owner_ : nullptr;
  // With an owner the placement is relative to the body's object frame, otherwise it is in world
  // space. The body's pose is read from Bullet: for an unturned body at (10, 0, 0), a placement of
  // (0, 2, 0) gives (10, 2, 0).
  const auto pose = [&] {
    const btTransform place = bt::ToBt(c.placePos_, c.placeRot_);
    if (!owner) return place;
    Vec3 op;
    Quat oq;
    owner->ObjectPoseFromBody(op, oq);
    return bt::ToBt(op, oq) * place;
  };
  if (c.standaloneDirty_ || !c.standalone_) {
    if (c.standalone_ && c.standaloneInWorld_) bullet_->world.removeCollisionObject(c.standalone_.get());
    c.standalone_ = std::make_unique<btCollisionObject>();
    // Holds on to the shape Bullet is using, so that shape_ can be replaced before this object is
    // remade.
    c.standaloneShape_ = c.shape_;
    btCollisionObject& o = *c.standalone_;
    o.setCollisionShape(c.shape_.get());
    o.setUserIndex(bt::kColliderTag);
    o.setUserPointer(&c);
    // Bullet by default multiplies the frictions of two touching objects, so two surfaces with
    // this value, about 0.775, meet at 0.6.
    o.setFriction(std::sqrt(btScalar(0.6)));
    int flags = 0;
    if (c.appliedTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (c.owner_) {
      // Rides on its body: placed every step, never integrated; awake while the body is.
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      o.forceActivationState(RidingState(owner));
    } else {
      // Static. Solids sleep, so Bullet skips them against sleeping bodies; a volume stays awake
      // for its first step to notice a resting body it was switched on around, then sleeps too:
      // a body at rest in it keeps its contact without Bullet testing the pair every step.
      // (The pair filter already keeps static-static pairs out.)
      flags |= btCollisionObject::CF_STATIC_OBJECT;
      o.forceActivationState(c.appliedTrigger_ ? ACTIVE_TAG : ISLAND_SLEEPING);
    }
    c.standaloneMadeAtStep_ = stepCount_;
    c.ridingStill_ = false;
    o.setCollisionFlags(flags);
    const btTransform at = pose();
    o.setWorldTransform(at);
    o.setInterpolationWorldTransform(at);
    // The group is one bit for the layer (layer 3 gives 8) and the mask is that layer's matrix
    // row. Both are fixed when the object is added, which is why a matrix change has to re-add
    // colliders.
    bullet_->world.addCollisionObject(&o, static_cast<int>(1u << c.appliedLayer_),
                                      static_cast<int>(matrix_.Row(c.appliedLayer_)));
    c.standaloneInWorld_ = true;
    c.standaloneDirty_ = false;
    return;
  }
  btCollisionObject& o = *c.standalone_;
  if (c.owner_) {
    // A sleeping body does not move until something wakes it (a teleport does), so once placed
    // on its sleeping body the collider stays put until the body or its placement changes.
    const int state = RidingState(owner);
    const bool still = state == ISLAND_SLEEPING;
    if (o.getActivationState() != state) o.forceActivationState(state);
    if (!still || !c.ridingStill_) o.setWorldTransform(pose());
    c.ridingStill_ = still;
  } else if (o.getActivationState() == ACTIVE_TAG && stepCount_ > c.standaloneMadeAtStep_) {
    // Two syncs can run before one step. A volume made at step count 7 stays awake while the count
    // is 7 and is put to sleep at the first sync that sees 8.
    o.forceActivationState(ISLAND_SLEEPING);
  }
}

void PhysicsWorld::SyncJoints(float dt) {
  // Collected anew at every sync, since Build may have replaced or dropped constraints and left
  // the old pointers dangling.
  weldsScratch_.clear();
  cablesScratch_.clear();
  for (Joint* j : joints_) {
    // A broken joint stays registered until it is destroyed; building it again would bring it back
    // to life in the meantime.
    if (!j->broken_) j->Build(*this, dt);
    if (btTypedConstraint* c = j->constraint_.get()) {
      if (j->typeInfo().IsA(FixedJoint::StaticType())) weldsScratch_.push_back(c);
      else if (j->typeInfo().IsA(SpringJoint::StaticType())) cablesScratch_.push_back(c);
    }
  }
  TuneSolverIterations(weldsScratch_, cablesScratch_);
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::Step(float dt) {
  Sync(dt, false);
  for (Rigidbody* b : bodies_) b->PreStep();
  // With zero substeps Bullet advances once by exactly dt, without saving up time or interpolating
  // poses.
  bullet_->world.stepSimulation(dt, 0, dt);
  ++stepCount_;
  // Runs before the break messages and contact callbacks, so handlers read the transforms of this
  // step.
  WriteBack();
  CheckBreaks();
  DeliverBreaks();
  contacts_->Scan(bullet_->dispatcher);
  contacts_->Dispatch();
}

void PhysicsWorld::WriteBack() {
  if (writeOrderDirty_) {
    writeOrder_ = bodies_;
    // Bodies of equal depth keep their creation order because the sort is stable.
    std::stable_sort(writeOrder_.begin(), writeOrder_.end(),
                     [](const Rigidbody* x, const Rigidbody* y) { return x->depth_ < y->depth_; });
    writeOrderDirty_ = false;
  }
  for (Rigidbody* b : writeOrder_) b->writtenThisStep_ = false;
  // Parents first: writing a parent moves its children's transforms, which a child body then
  // puts back where the simulation has it.
  for (Rigidbody* b : writeOrder_) {
    if (!b->inWorld_) continue;
    bool write;
    if (b->appliedKinematic_) {
      b->stepVelocity_ = bt::FromBt(b->body_->getLinearVelocity());
      // A kinematic body is written only after a requested move; otherwise its transform is the
      // source of its pose.
      write = b->moveApplied_;
      b->moveApplied_ = false;
    } else {
      // A sleeping body has not moved in the simulation, but writing its ancestor has dragged its
      // transform along, so it must be written too. This passes down the chain, as the body then
      // counts as written for those below it.
      write = b->body_->isActive() || (b->ancestorBody_ && b->ancestorBody_->writtenThisStep_);
    }
    if (!write) continue;
    Vec3 p;
    Quat q;
    b->ObjectPoseFromBody(p, q);
    Transform& t = b->transform();
    t.SetPosition(p);
    t.SetRotation(q);
    if (t.parent()) {
      // Under a parent the transform stores local values: remember what it reads back as.
      b->syncedPos_ = t.position();
      b->syncedRot_ = t.rotation();
    } else {
      b->syncedPos_ = t.localPosition();
      b->syncedRot_ = t.localRotation();
    }
    b->writtenThisStep_ = true;
  }
}

// Only collects the broken joints. Their messages wait until the loop is over, because a handler
// may add or remove joints and so change the list being walked.
void PhysicsWorld::CheckBreaks() {
  broken_.clear();
  for (Joint* j : joints_) {
    if (!j->ReadFeedback()) continue;
    j->Remove();
    j->broken_ = true;
    broken_.emplace_back(j);
  }
}

void PhysicsWorld::DeliverBreaks() {
  for (const Ref<Joint>& ref : broken_) {
    Joint* j = ref.get();
    // A handler for an earlier joint may have destroyed this one; its Ref then reads as none.
    if (!j) continue;
    j->gameObject().SendMessage("OnJointBreak", j);
    runtime_.Destroy(j);
  }
  broken_.clear();
}

// ---------------------------------------------------------------- content

namespace {
// Members left out keep the values the caller set, and unknown names are refused so that typing
// errors show up. Some members may already be written when an error is found, so callers read into
// a local struct and copy it only on success.
bool ReadMembers(const nlohmann::json& v, const char* typeName, std::initializer_list<std::pair<const char*, float*>> members,
                 std::string& error) {
  if (!v.is_object()) {
    error = std::string("expected an object with the members of ") + typeName;
    return false;
  }
  for (const auto& [key, value] : v.items()) {
    float* into = nullptr;
    for (const auto& [name, field] : members)
      if (key == name) into = field;
    if (!into) {
      error = std::string(typeName) + " has no member \"" + key + "\"";
      return false;
    }
    if (!value.is_number()) {
      error = std::string(typeName) + "." + key + " must be a number, not " + value.dump();
      return false;
    }
    *into = value.get<float>();
  }
  return true;
}
}  // namespace

void RegisterPhysicsTypes() {
  static std::once_flag once;
  // The registrations outlast a world, so creating another one must not repeat them.
  std::call_once(once, [] {
    RegisterType<Rigidbody>();
    RegisterType<Collider>();
    RegisterType<BoxCollider>();
    RegisterType<Joint>();
    RegisterType<HingeJoint>();
    RegisterType<SpringJoint>();
    RegisterType<FixedJoint>();
    RegisterCustomBinding("JointMotor", [](const nlohmann::json& v, void* field, std::string& error) {
      JointMotor m;
      if (!ReadMembers(v, "JointMotor", {{"targetVelocity", &m.targetVelocity}, {"force", &m.force}}, error)) return false;
      *static_cast<JointMotor*>(field) = m;
      return true;
    });
    RegisterCustomBinding("JointLimits", [](const nlohmann::json& v, void* field, std::string& error) {
      JointLimits l;
      if (!ReadMembers(v, "JointLimits", {{"min", &l.min}, {"max", &l.max}}, error)) return false;
      // Checked after defaults are filled in: {"max": 45} gives 0 to 45, but {"min": 30} alone
      // leaves max at 0 and is refused.
      if (l.min > l.max) {
        error = "JointLimits.min must not exceed max";
        return false;
      }
      *static_cast<JointLimits*>(field) = l;
      return true;
    });
  });
}

}  // namespace host
