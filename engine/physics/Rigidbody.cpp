/*
 * Keeps one Bullet rigid body in step with a component's fields and its object's pose. Build makes
 * or remakes the body from its solid colliders, while ApplySettings carries smaller field changes
 * over in place and reports when only a rebuild will do. Bullet's body frame sits at the centre of
 * mass along the principal axes, so PlaceBody and ObjectPoseFromBody convert between it and the
 * object's pose. Forces gather in accumulators until PreStep hands them to Bullet. Velocity or
 * sleep set while no body is in the world is kept as pending and used by the next Build.
 */
#include "engine/physics/Rigidbody.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace host {

namespace {
// The floor SafeMass gives; Bullet takes mass 0 to mean an immovable body.
constexpr float kMinMass = 1e-7f;
// Bullet multiplies the two frictions of a contact; this gives two default surfaces 0.6.
const btScalar kFriction = std::sqrt(btScalar(0.6));
// Below both speeds for Bullet's deactivation time, a body may fall asleep.
constexpr btScalar kSleepLinear = 0.08f;   // m/s
constexpr btScalar kSleepAngular = 0.1f;   // rad/s

// Bullet damps by v *= (1 - d)^dt; our drag is v *= 1 / (1 + drag × dt) per step.
btScalar DampingFor(float drag, float dt) {
  // Solves (1 - d)^dt = 1 / (1 + drag × dt) for d. With drag 2 and dt 0.02 the step factor is 1 /
  // 1.04, so d = 1 - 1.04^-50, about 0.86.
  if (drag <= 0.0f || dt <= 0.0f) return 0;
  return 1 - std::pow(1 + drag * dt, -1.0f / dt);
}

// A set bit means frozen and gives 0, which cancels that axis when Bullet or this class multiplies
// a velocity by the factor.
btVector3 Factor(int constraints, int xBit, int yBit, int zBit) {
  return btVector3((constraints & xBit) ? 0 : 1, (constraints & yBit) ? 0 : 1, (constraints & zBit) ? 0 : 1);
}

// Inertia (world) times a vector, from the body's principal moments.
btVector3 WorldInertiaTimes(const btRigidBody& body, const btVector3& v) {
  // The moments are diagonal only in the body frame, so the vector is turned into it, scaled and
  // turned back. Bullet stores inverses, hence the division; an inverse of 0 means the axis cannot
  // turn, and gives 0.
  const btMatrix3x3& r = body.getWorldTransform().getBasis();
  const btVector3 inv = body.getInvInertiaDiagLocal();
  btVector3 local = r.transpose() * v;
  for (int i = 0; i < 3; ++i) local[i] = inv[i] > 0 ? local[i] / inv[i] : 0;
  return r * local;
}
}  // namespace

HOST_DEFINE_TYPE(Rigidbody, "Rigidbody")

void Rigidbody::Describe(TypeBuilder<Rigidbody>& t) {
  t.Field("mass", &Rigidbody::mass)
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag)
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("isKinematic", &Rigidbody::isKinematic)
      .Field("constraints", &Rigidbody::constraints);
}

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  // Normally gone with OnDisable; a body freed while registered must not stay in Bullet.
  if (world_) world_->RemoveBody(*this);
}

// Only registers the component; the Bullet body is made later, in Build.
void Rigidbody::OnEnable() {
  Runtime* r = gameObject().runtime();
  HOST_ASSERT(r, "a Rigidbody enabled outside a runtime");
  r->Service<PhysicsWorld>().AddBody(*this);
}

void Rigidbody::OnDisable() {
  if (world_) world_->RemoveBody(*this);
}

float Rigidbody::SafeMass() const {
  // NaN fails this comparison as well and ends up at the minimum.
  if (mass > kMinMass) return mass;
  return kMinMass;
}

// ---------------------------------------------------------------- building

void Rigidbody::Build(PhysicsWorld& world, const std::vector<Collider*>& solids, float dt) {
  // Runs in a fixed order: save the motion, leave the world, choose shape and inertia, set flags,
  // place, apply settings, restore the motion, add to the world again. Bullet reads shape, mass
  // and filter bits when a body is added, so they must be final by then.
  btDiscreteDynamicsWorld& bw = world.bulletWorld();
  // Keep the motion across a rebuild; a new body starts with what was set before it existed.
  Vec3 v = pendingVelocity_;
  Vec3 w = pendingAngularVelocity_;
  // The live velocity wins over the pending one, but only while the body is in the world.
  if (body_ && inWorld_) {
    v = bt::FromBt(body_->getLinearVelocity());
    w = bt::FromBt(body_->getAngularVelocity());
  }
  const Vec3 objectPos = transform().position();
  const Quat objectRot = transform().rotation();
  RemoveFromWorld();

  // Shape and mass distribution.
  heldShapes_.clear();
  solids_ = solids;
  const btScalar m = SafeMass();
  btCollisionShape* shape = nullptr;
  btVector3 inertia(1, 1, 1);
  std::unique_ptr<btCompoundShape> compound;
  if (solids.empty()) {
    // Moves but touches nothing; the inertia of a 1 m cube of its mass.
    if (!emptyShape_) emptyShape_ = std::make_unique<btEmptyShape>();
    shape = emptyShape_.get();
    principalPos_ = customCenterOfMass_ ? customCenter_ : Vec3(0);
    principalRot_ = kIdentityQuat;
    // A cube of side a has inertia m × a² / 6, so 6 kg at 1 m gives 1 about each axis.
    inertia = btVector3(1, 1, 1) * (m / 6);
  } else if (solids.size() == 1 && !customCenterOfMass_) {
    // The common case: the body frame is the box's own frame, no compound needed.
    Collider& c = *solids[0];
    // Bullet keeps only a raw pointer to the shape; this copy keeps it alive even if the collider
    // switches to another.
    heldShapes_.push_back(c.shape_);
    shape = c.shape_.get();
    principalPos_ = c.placePos_;
    principalRot_ = c.placeRot_;
    shape->calculateLocalInertia(m, inertia);
  } else {
    compound = std::make_unique<btCompoundShape>(true, static_cast<int>(solids.size()));
    std::vector<btScalar> masses;
    btScalar volume = 0;
    for (Collider* c : solids) {
      heldShapes_.push_back(c->shape_);
      compound->addChildShape(bt::ToBt(c->placePos_, c->placeRot_), c->shape_.get());
      const Vec3 e = c->halfExtents_;
      // Box volume from half extents: 0.5 each way gives 8 × 0.125 = 1 m³. The floor keeps a flat
      // box from having zero volume, which could make the division below 0 / 0.
      masses.push_back(std::max(btScalar(8) * e.x * e.y * e.z, btScalar(1e-9)));
      volume += masses.back();
    }
    // Shares the mass by volume, as if all boxes had one density: volumes 1 and 3 with 8 kg get 2
    // and 6 kg.
    for (btScalar& x : masses) x = x / volume * m;
    btTransform principal;
    // Yields the common centre of mass and principal axes in the object's frame, and the moments
    // about those axes.
    compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    if (customCenterOfMass_) principal.setOrigin(bt::ToBt(customCenter_));
    // Children relative to the body frame (centre of mass, principal axes).
    const btTransform toBody = principal.inverse();
    // Passing false puts off the bounds update, which is then done once for all children.
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
      compound->updateChildTransform(i, toBody * compound->getChildTransform(i), false);
    compound->recalculateLocalAabb();
    principalPos_ = bt::FromBt(principal.getOrigin());
    principalRot_ = bt::FromBt(principal.getRotation());
    shape = compound.get();
  }
  compound_ = std::move(compound);
  // Inertia per kilogram, so that ApplySettings can follow a mass change by scaling instead of
  // rebuilding.
  unitInertia_ = bt::FromBt(inertia) / m;

  // Layers: the body's broadphase proxy is the union of its colliders' layers; the children are
  // told apart in the narrow phase (PhysicsWorld's compound filter).
  group_ = 0;
  mask_ = 0;
  for (Collider* c : solids) {
    // One bit per layer: colliders on layers 0 and 3 give the group 1 | 8 = 9.
    group_ |= 1u << c->appliedLayer_;
    mask_ |= world.collisionMatrix().Row(c->appliedLayer_);
  }

  const bool kinematic = isKinematic;
  // The btRigidBody is reused across rebuilds, so its address stays the same once it is made.
  if (!body_) {
    btRigidBody::btRigidBodyConstructionInfo info(kinematic ? 0 : m, nullptr, shape, kinematic ? btVector3(0, 0, 0) : inertia);
    info.m_friction = kFriction;
    info.m_restitution = 0;
    // Bullet's defaults (0.8 m/s, 1 rad/s for 2 s) put slow swings to sleep; a body sleeps once
    // it has crawled below about a tenth of those.
    info.m_linearSleepingThreshold = kSleepLinear;
    info.m_angularSleepingThreshold = kSleepAngular;
    body_ = std::make_unique<btRigidBody>(info);
  } else {
    body_->setCollisionShape(shape);
    body_->setMassProps(kinematic ? 0 : m, kinematic ? btVector3(0, 0, 0) : inertia);
  }
  body_->setUserIndex(bt::kBodyTag);
  body_->setUserPointer(this);
  body_->setFlags(body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);  // gravity is ours (useGravity)
  // setMassProps(0) marks a body static; a kinematic one must not be (Bullet would never give it
  // the velocity of its moves).
  int flags = body_->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                             btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  // Without colliders there is nothing to collide with; Raycast's filter skips bodies with this
  // flag too.
  if (solids.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  body_->setCollisionFlags(flags);
  // A kinematic body must not fall asleep, or its moves would stop counting. The forced call is
  // needed because setActivationState does not leave DISABLE_DEACTIVATION, which a body turned
  // dynamic may still hold.
  if (kinematic) body_->forceActivationState(DISABLE_DEACTIVATION);
  else body_->forceActivationState(ACTIVE_TAG);
  appliedKinematic_ = kinematic;
  appliedMass_ = m;

  // Needs appliedKinematic_ and the principal pose set above, since PlaceBody depends on both.
  PlaceBody(objectPos, objectRot, true);
  syncedPos_ = objectPos;
  syncedRot_ = objectRot;
  // Comes before the velocities are restored, because they are multiplied by the axis factors set
  // here.
  ApplySettings(dt, true);
  if (!kinematic) {
    body_->setLinearVelocity(bt::ToBt(v) * body_->getLinearFactor());
    body_->setAngularVelocity(bt::ToBt(w) * body_->getAngularFactor());
  } else {
    // Bullet works out a kinematic body's velocity from its moves, so no earlier velocity is
    // carried over.
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
  }
  pendingVelocity_ = Vec3(0);
  pendingAngularVelocity_ = Vec3(0);

  bw.addRigidBody(body_.get(), static_cast<int>(group_), static_cast<int>(mask_));
  // addRigidBody leaves the gravity alone (BT_DISABLE_WORLD_GRAVITY): set ours.
  appliedGravity_ = !useGravity;  // force
  ApplySettings(dt, false);
  // Carries out a Sleep() made before the body was in the world. It comes late because PlaceBody
  // wakes a dynamic body.
  if (pendingSleep_ && !kinematic) {
    body_->setActivationState(ISLAND_SLEEPING);
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
  }
  pendingSleep_ = false;
  inWorld_ = true;
  needsRebuild_ = false;
  // Goes up with each build, so a remembered value shows whether the body has been rebuilt since.
  ++generation_;
}

// The btRigidBody itself is kept for the next Build. Calling this twice is harmless, as inWorld_
// guards the removal.
void Rigidbody::RemoveFromWorld() {
  if (body_ && inWorld_ && world_) world_->bulletWorld().removeRigidBody(body_.get());
  inWorld_ = false;
}

// Returns true when the change needs a full Build, false when the body is up to date. Each group
// is compared with its last applied value, so an unchanged body costs only comparisons; force
// applies mass, damping and constraints regardless.
bool Rigidbody::ApplySettings(float dt, bool force) {
  if (!body_) return true;
  if (isKinematic != appliedKinematic_) return true;  // mass 0 <-> mass > 0 needs a re-add
  bool wake = false;
  const float m = SafeMass();
  if (mass <= 0.0f && !warnedMass_) {
    log::Warning("Rigidbody on '{}' has mass {}; using {} kg", gameObject().name, mass, kMinMass);
    warnedMass_ = true;
  }
  if (!appliedKinematic_ && (force || m != appliedMass_)) {
    // For a 1 m cube, 1/6 per kilogram times 12 kg gives moments of 2.
    body_->setMassProps(m, bt::ToBt(unitInertia_ * m));
    body_->updateInertiaTensor();
    appliedMass_ = m;
    wake = true;
  }
  // The damping value depends on the step length, so a new dt recomputes it even if the drags are
  // the same.
  if (force || drag != appliedDrag_ || angularDrag != appliedAngularDrag_ || dt != appliedDt_) {
    body_->setDamping(DampingFor(drag, dt), DampingFor(angularDrag, dt));
    appliedDrag_ = drag;
    appliedAngularDrag_ = angularDrag;
    appliedDt_ = dt;
  }
  if (force || constraints != appliedConstraints_) {
    using C = RigidbodyConstraints;
    body_->setLinearFactor(Factor(constraints, C::FreezePositionX, C::FreezePositionY, C::FreezePositionZ));
    body_->setAngularFactor(Factor(constraints, C::FreezeRotationX, C::FreezeRotationY, C::FreezeRotationZ));
    // A freshly frozen axis also stops moving along it.
    body_->setLinearVelocity(body_->getLinearVelocity() * body_->getLinearFactor());
    body_->setAngularVelocity(body_->getAngularVelocity() * body_->getAngularFactor());
    appliedConstraints_ = constraints;
    wake = true;
  }
  if (useGravity != appliedGravity_ && world_) {
    body_->setGravity(useGravity && !appliedKinematic_ ? bt::ToBt(world_->gravity()) : btVector3(0, 0, 0));
    appliedGravity_ = useGravity;
    wake = true;
  }
  // A sleeping body would not react to the new settings until something touched it. Build passes
  // force first and decides the activation itself.
  if (wake && !appliedKinematic_ && inWorld_ && !force) body_->activate(true);
  return false;
}

// ---------------------------------------------------------------- poses

void Rigidbody::ObjectPoseFromBody(Vec3& p, Quat& q) const {
  // With no offset the two frames coincide, so the inverse and its rounding are skipped.
  if (principalPos_ == Vec3(0) && principalRot_ == kIdentityQuat) {  // a box centred on its object
    p = bt::FromBt(body_->getWorldTransform().getOrigin());
    q = glm::normalize(bt::FromBt(body_->getWorldTransform().getRotation()));
    return;
  }
  // Undoes the offset PlaceBody applies: an unrotated body at height 3 whose centre lies 1 above
  // the object's origin puts the object at height 2.
  const btTransform object = body_->getWorldTransform() * bt::ToBt(principalPos_, principalRot_).inverse();
  p = bt::FromBt(object.getOrigin());
  q = glm::normalize(bt::FromBt(object.getRotation()));
}

void Rigidbody::PlaceBody(const Vec3& objectPos, const Quat& objectRot, bool teleport) {
  const btTransform t = bt::ToBt(objectPos, objectRot) * bt::ToBt(principalPos_, principalRot_);
  if (appliedKinematic_) {
    // Bullet derives the kinematic velocity from the interpolation pose to this one.
    body_->setWorldTransform(t);
    // With both poses equal the derived velocity is zero. Without this, a move of 0.1 m in a 0.02
    // s step counts as 5 m/s and pushes what it touches.
    if (teleport) body_->setInterpolationWorldTransform(t);
  } else {
    // Also moves the interpolation pose and updates the world inertia, leaving the velocity as it
    // was; teleport therefore makes no difference here.
    body_->setCenterOfMassTransform(t);
    body_->activate(true);
  }
}

Vec3 Rigidbody::position() const {
  if (!body_ || !inWorld_) return transform().position();
  Vec3 p;
  Quat q;
  ObjectPoseFromBody(p, q);
  return p;
}

Quat Rigidbody::rotation() const {
  if (!body_ || !inWorld_) return transform().rotation();
  Vec3 p;
  Quat q;
  ObjectPoseFromBody(p, q);
  return q;
}

void Rigidbody::SetPosition(const Vec3& p) {
  transform().SetPosition(p);
  if (!body_ || !inWorld_) return;
  // Read back from the transform, not taken from p, so that the stored pose equals what the
  // transform reports and the next sync sees no outside move.
  syncedPos_ = transform().position();
  PlaceBody(syncedPos_, rotation(), true);
}

void Rigidbody::SetRotation(const Quat& q) {
  transform().SetRotation(q);
  if (!body_ || !inWorld_) return;
  syncedRot_ = transform().rotation();
  PlaceBody(position(), syncedRot_, true);
}

// Only notes the target; the pose does not change here, and a later call before it is used
// replaces it.
void Rigidbody::MovePosition(const Vec3& p) {
  movePositionSet_ = true;
  movePosition_ = p;
}

void Rigidbody::MoveRotation(const Quat& q) {
  moveRotationSet_ = true;
  moveRotation_ = glm::normalize(q);
}

Vec3 Rigidbody::centerOfMass() const { return customCenterOfMass_ ? customCenter_ : principalPos_; }

void Rigidbody::SetCenterOfMass(const Vec3& local) {
  customCenterOfMass_ = true;
  customCenter_ = local;
  // The body frame is centred on the centre of mass, so shape offsets and inertia have to be built
  // anew. Until then worldCenterOfMass still reports the old centre for a live body.
  needsRebuild_ = true;
}

void Rigidbody::ResetCenterOfMass() {
  customCenterOfMass_ = false;
  needsRebuild_ = true;
}

Vec3 Rigidbody::worldCenterOfMass() const {
  if (body_ && inWorld_) return bt::FromBt(body_->getCenterOfMassPosition());
  return transform().position() + transform().rotation() * centerOfMass();
}

// ---------------------------------------------------------------- motion

Vec3 Rigidbody::velocity() const {
  return body_ && inWorld_ ? bt::FromBt(body_->getLinearVelocity()) : pendingVelocity_;
}

void Rigidbody::SetVelocity(const Vec3& v) {
  if (!body_ || !inWorld_) {
    pendingVelocity_ = v;
    return;
  }
  // A kinematic body moves by its targets or its transform, so a velocity set on it is ignored.
  if (appliedKinematic_) return;
  body_->setLinearVelocity(bt::ToBt(v) * body_->getLinearFactor());
  body_->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
  return body_ && inWorld_ ? bt::FromBt(body_->getAngularVelocity()) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
  if (!body_ || !inWorld_) {
    pendingAngularVelocity_ = w;
    return;
  }
  if (appliedKinematic_) return;
  body_->setAngularVelocity(bt::ToBt(w) * body_->getAngularFactor());
  body_->activate(true);
}

void Rigidbody::AddForce(const Vec3& f, ForceMode mode) {
  pushed_ = true;
  switch (mode) {
    case ForceMode::Force: force_ += f; break;
    // The mass is taken at the time of the call: 2 m/s² on 10 kg adds 20 N, whatever the mass is
    // by the step.
    case ForceMode::Acceleration: force_ += f * SafeMass(); break;
    case ForceMode::Impulse: impulse_ += f; break;
    case ForceMode::VelocityChange: impulse_ += f * SafeMass(); break;
  }
}

void Rigidbody::AddRelativeForce(const Vec3& f, ForceMode mode) { AddForce(rotation() * f, mode); }

void Rigidbody::AddTorque(const Vec3& t, ForceMode mode) {
  pushed_ = true;
  switch (mode) {
    case ForceMode::Force: torque_ += t; break;
    // Kept apart from torque_, since turning it into a torque needs the world inertia, which
    // depends on the body's orientation; PreStep does that.
    case ForceMode::Acceleration: angularAcceleration_ += t; break;
    case ForceMode::Impulse: torqueImpulse_ += t; break;
    case ForceMode::VelocityChange: angularVelocityChange_ += t; break;
  }
}

void Rigidbody::AddRelativeTorque(const Vec3& t, ForceMode mode) { AddTorque(rotation() * t, mode); }

void Rigidbody::AddForceAtPosition(const Vec3& f, const Vec3& worldPoint, ForceMode mode) {
  // The mass-free modes scale the force first; the torque is then that force's moment.
  const bool massFree = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
  const Vec3 force = massFree ? f * SafeMass() : f;
  const bool instant = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
  // The lever arm runs from the centre of mass: 10 N along z at 2 m along x gives a moment of (0,
  // -20, 0).
  const Vec3 moment = glm::cross(worldPoint - worldCenterOfMass(), force);
  // The mass is already in the force, so the mass-free modes go on as Force or Impulse; passing
  // the mode through would multiply by it twice.
  AddForce(force, instant ? ForceMode::Impulse : ForceMode::Force);
  AddTorque(moment, instant ? ForceMode::Impulse : ForceMode::Force);
}

void Rigidbody::PreStep() {
  if (body_ && inWorld_ && !appliedKinematic_) {
    // Noted before any force or impulse is applied, so it is the velocity the body brings into the
    // step.
    stepVelocity_ = bt::FromBt(body_->getLinearVelocity());
    if (pushed_) {
      body_->activate(true);
      body_->applyCentralForce(bt::ToBt(force_));
      // Bullet multiplies torques by the inverse inertia; multiplying the wanted acceleration by
      // the inertia first cancels that.
      body_->applyTorque(bt::ToBt(torque_) + WorldInertiaTimes(*body_, bt::ToBt(angularAcceleration_)));
      body_->applyCentralImpulse(bt::ToBt(impulse_));
      body_->applyTorqueImpulse(bt::ToBt(torqueImpulse_) + WorldInertiaTimes(*body_, bt::ToBt(angularVelocityChange_)));
    }
  }
  // Cleared even when the body is kinematic or out of the world, so such pushes are dropped and do
  // not pile up for a later step.
  if (pushed_) force_ = impulse_ = torque_ = torqueImpulse_ = angularAcceleration_ = angularVelocityChange_ = Vec3(0);
  pushed_ = false;
}

void Rigidbody::Sleep() {
  if (!body_ || !inWorld_) {
    pendingSleep_ = true;
    return;
  }
  if (appliedKinematic_) return;
  // Zeroed so that the body does not resume its old motion on waking.
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setAngularVelocity(btVector3(0, 0, 0));
  body_->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  // Also cancels a Sleep() still waiting for the body to be built.
  pendingSleep_ = false;
  if (body_ && inWorld_ && !appliedKinematic_) body_->activate(true);
}

bool Rigidbody::IsSleeping() const {
  if (!body_ || !inWorld_) return pendingSleep_;
  return body_->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace host
