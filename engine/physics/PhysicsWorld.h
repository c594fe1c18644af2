#pragma once
// PhysicsWorld: the runtime's rigid-body simulation over Bullet (float build). One per runtime,
// made on first use: RT().Service<PhysicsWorld>() (the physics components do this themselves). It
// plugs into the frame loop as the runtime's PhysicsHook; gravity is (0, -9.81, 0).
//
// One physics step of the runtime (see Runtime.h) runs:
//   1. BeforeFixedUpdate: the sync. Bodies, colliders and joints added, enabled or changed since
//      the last step are (re)built (compound shapes included); bodies whose object transform was
//      moved by code since the last sync are placed there (teleported, keeping their velocity);
//      kinematic bodies take their MovePosition/MoveRotation target, or else a moved transform.
//   2. FixedUpdate of every component, routines waiting for the physics step.
//   3. Step: the sync again, so what FixedUpdate changed counts in this step: forces, moves, body
//      transforms, body and joint fields (maxDistance, motor, ...), components added or removed.
//      (A collider's own size, centre or layer, or the transforms between it and its body, changed
//      in FixedUpdate count from the next step.) Then velocities are noted for the contacts, the
//      accumulated forces applied and exactly one Bullet step of the fixed length taken
//      (stepSimulation(dt, 0, dt): no substeps, no interpolation). Dynamic bodies write their pose
//      to their object's transform (parents before children); joints check their break force and
//      torque; contacts and trigger overlaps are read from Bullet's manifolds; then the callbacks.
// Time scale 0 runs no step at all (the runtime skips them). The same inputs give bit-identical
// results: our containers are walked in creation order, pairs in a fixed order, Bullet is set up
// for deterministic pair handling, and nothing depends on addresses.
//
// Callback delivery, after each step, in this order:
//   1. "OnJointBreak" messages of the joints that broke in the step (see Joint.h);
//   2. trigger pairs — either collider a trigger, at least one of the two on a body (kinematic or
//      dynamic); triggers see other triggers: every OnTriggerExit, then every OnTriggerEnter, then
//      every OnTriggerStay;
//   3. contact pairs — two solid colliders, at least one on a dynamic body, touching (a manifold
//      point at or below zero separation, or one the solver pushed on in the step): every
//      OnCollisionExit, then every OnCollisionEnter, then every OnCollisionStay.
//   Within each group pairs go in the creation order of their colliders (by the older collider,
//   then the other). Enter comes in the first step a pair touches, stay in every later step it
//   still does (bodies asleep on each other included), exit in the first step it no longer does.
//   Each pair is delivered to both sides, the older collider's side first. A side's call goes to
//   the components of the collider's own object and then, when the collider belongs to a body on
//   an ancestor, to those of the body's object; only active, enabled components are called, and
//   an object whose components did not take physics callbacks at the step's sync (only physics
//   components on it) is skipped: a component added since hears from the next step on.
// Colliders leaving: when a collider stops taking part — component disabled or destroyed, object
// deactivated or destroyed (destroy: when the runtime carries it out, see
// PhysicsHook::OnObjectDestroyed) — its pairs end at once with their exits, delivered to the sides
// that are still active and not being destroyed. A body's removal alone ends nothing: its colliders
// stay, as static scenery or on another body. A scene being unloaded as a whole hears no exits.
// Components may do anything in a callback: destroys are deferred by the runtime; a collider
// switched off there gets its exits at once and no further calls from this step (a pair whose
// enter had not been delivered yet just vanishes). Bullet objects are never made or removed inside
// Bullet's own callbacks: everything is read from the manifolds after the step.
//
// Collision layers: each collider uses its object's layer (0-31; others count as 0); two colliders
// touch only when the collision matrix lets their layers collide, also for parts of one compound.
// The matrix is read from content/ProjectSettings/Physics.json when the world is made (without the
// file every pair collides) and may be changed at run time; a changed object layer or matrix takes
// effect at the next step (the colliders concerned are re-added).

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/physics/CollisionMatrix.h"

class btDiscreteDynamicsWorld;
class btTypedConstraint;

namespace host {

class Collider;
class ContactTracker;
class Joint;
class Rigidbody;
struct BulletParts;

class PhysicsWorld final : public PhysicsHook {
 public:
  explicit PhysicsWorld(Runtime& runtime);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The current runtime's world, made on first use.
  static PhysicsWorld& Current();

  Vec3 gravity() const { return gravity_; }
  void SetGravity(const Vec3& g);

  // ---- layers ----
  void SetLayerCollision(int a, int b, bool collide);
  bool GetIgnoreLayerCollision(int a, int b) const { return !matrix_.Collides(a, b); }
  void IgnoreLayerCollision(int a, int b, bool ignore = true) { SetLayerCollision(a, b, !ignore); }
  const CollisionMatrix& collisionMatrix() const { return matrix_; }
  void SetCollisionMatrix(const CollisionMatrix& m);
  // Reads the project's matrix ("ProjectSettings/Physics" under the content folder). False, with
  // an error logged and the matrix unchanged, when the file exists but is malformed; a missing file
  // keeps the matrix and returns true.
  [[nodiscard]] bool LoadCollisionMatrix();

  // Solver iterations per step (Bullet's default is 10; more holds heavy loads on light bodies).
  int solverIterations() const;
  void SetSolverIterations(int iterations);

  // ---- queries ----
  // How far an axis-aligned box at `center` can travel along `motion` before it meets a solid
  // collider, as a share (0..1) of the motion; none when the whole way is free. Triggers and the
  // colliders of the bodies in `ignore` are passed through. Reads the world as of the last step.
  std::optional<float> SweepBox(const Vec3& center, const Vec3& halfExtents, const Vec3& motion,
                                std::initializer_list<const Rigidbody*> ignore = {});

  // ---- PhysicsHook ----
  void BeforeFixedUpdate(float dt) override;
  void Step(float dt) override;
  void OnObjectDestroyed(Object& o) override;

  std::uint64_t stepCount() const { return stepCount_; }
  // Number of trigger and contact pairs touching after the last step.
  std::size_t touchingPairCount() const;
  // The Bullet world itself, for measurements and tools. Do not add or remove objects through it.
  btDiscreteDynamicsWorld& bulletWorld();

 private:
  friend class Rigidbody;
  friend class Collider;
  friend class Joint;
  friend class ContactTracker;

  // Registration from the components (OnEnable / OnDisable).
  void AddBody(Rigidbody& b);
  void RemoveBody(Rigidbody& b);
  void AddCollider(Collider& c);
  // Takes the collider out of Bullet and ends its pairs with exits.
  void RemoveCollider(Collider& c);
  // The same without callbacks (a collider freed while still registered).
  void ForgetCollider(Collider& c);
  void DropCollider(Collider& c);
  void AddJoint(Joint& j);
  void RemoveJoint(Joint& j);
  std::uint32_t NextSerial() { return ++lastSerial_; }

  // The nearest body of this world on the transform's object or an ancestor.
  Rigidbody* BodyOn(const Transform& from) const;
  // BodyOn remembered for a collider or a body's parent: what it finds changes only with a parent
  // or an active flag somewhere (Object::HierarchyEpoch) or a body joining or leaving the world.
  struct TreeStamp {
    std::uint64_t hierarchy = 0, bodies = 0;
    bool operator==(const TreeStamp&) const = default;
  };
  TreeStamp treeStamp() const { return {Object::HierarchyEpoch(), bodiesEpoch_}; }
  void Sync(float dt, bool full);
  void SyncColliders();
  void SyncBodies(float dt);
  void SyncStandalone(Collider& c);
  void SyncJoints(float dt);
  void WriteBack();
  void CheckBreaks();
  void DeliverBreaks();
  // Removes every constraint built on the body (the joints rebuild once it is back).
  void DetachJoints(const Rigidbody& b);
  void MarkLayer(int layer);

  Runtime& runtime_;
  std::unique_ptr<BulletParts> bullet_;
  std::unique_ptr<ContactTracker> contacts_;
  Vec3 gravity_{0.0f, -9.81f, 0.0f};
  CollisionMatrix matrix_;
  std::uint32_t lastSerial_ = 0;
  std::uint64_t stepCount_ = 0;
  bool structureChanged_ = true;  // bodies or colliders came, went or changed layers since a sync
  std::uint64_t bodiesEpoch_ = 1;  // counts bodies joining and leaving

  // Registered components, each sorted by serial (creation order).
  std::vector<Rigidbody*> bodies_;
  std::vector<Collider*> colliders_;
  std::vector<Joint*> joints_;
  std::vector<Rigidbody*> writeOrder_;  // bodies_ by (depth, serial): parents before children
  bool writeOrderDirty_ = true;
  std::vector<Ref<Joint>> broken_;      // broke in this step; delivered after it
  std::vector<Collider*> solidsScratch_;
  std::vector<btTypedConstraint*> weldsScratch_, cablesScratch_;  // the joints' constraints of this step
};

// Registers the physics component types and their value types for content. Idempotent.
void RegisterPhysicsTypes();

}  // namespace host
