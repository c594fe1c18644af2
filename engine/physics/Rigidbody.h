#pragma once
// Rigidbody: puts its object under the physics simulation. The body's shape is every solid
// Collider on its object and on descendants that have no Rigidbody of their own (a compound in
// the body's frame); trigger colliders ride along without adding mass or contacts. With no solid
// collider the body still moves (gravity, forces, joints) but touches nothing.
//
// The body exists while the component is enabled and its object active. Editor fields are read at
// every physics step, so a change (mass, isKinematic, constraints, ...) takes effect in the next
// step. Velocities and forces act on the Bullet body; calls made before the body's first step are
// kept and applied when it enters the world.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/ForceMode.h"

class btRigidBody;
class btCollisionShape;
class btCompoundShape;

namespace host {

class Collider;
class PhysicsWorld;

// Bits of Rigidbody::constraints (the values typical engines use, so content can copy them).
// Freezing is along and about world axes.
struct RigidbodyConstraints {
  static constexpr int None = 0;
  static constexpr int FreezePositionX = 1 << 1;
  static constexpr int FreezePositionY = 1 << 2;
  static constexpr int FreezePositionZ = 1 << 3;
  static constexpr int FreezeRotationX = 1 << 4;
  static constexpr int FreezeRotationY = 1 << 5;
  static constexpr int FreezeRotationZ = 1 << 6;
  static constexpr int FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
  static constexpr int FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
  static constexpr int FreezeAll = FreezePosition | FreezeRotation;
};

class Rigidbody final : public Component {
  HOST_COMPONENT(Rigidbody)
 public:
  Rigidbody();
  ~Rigidbody() override;
  static void Describe(TypeBuilder<Rigidbody>& t);

  // ---- editor fields ----
  float mass = 1.0f;          // kg; values <= 0 are treated as 1e-7 kg (a warning is logged)
  float drag = 0.0f;          // 1/s: each step scales velocity by 1 / (1 + drag × dt)
  float angularDrag = 0.05f;  // 1/s, the same for angular velocity
  bool useGravity = true;
  // Kinematic: moved only by MovePosition/MoveRotation or by writing its transform; pushes
  // dynamic bodies and is never pushed. Forces and velocity writes are ignored.
  bool isKinematic = false;
  int constraints = RigidbodyConstraints::None;  // RigidbodyConstraints bits

  // ---- motion (world space; angular values in rad/s) ----
  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void SetAngularVelocity(const Vec3& w);
  float speed() const { return glm::length(velocity()); }

  // Forces accumulate until the next physics step, which applies them over its length (Force,
  // Acceleration) or at its start (Impulse, VelocityChange), then clears them.
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  // force in the body's own frame, turned to world by its rotation at the time of the call.
  void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  // A force through a world point: the force plus the torque about the centre of mass.
  void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);

  // Kinematic bodies travel to the target during the next step (with the velocity that takes, so
  // they push what is in the way); a dynamic body is placed there at the next step.
  void MovePosition(const Vec3& worldPosition);
  void MoveRotation(const Quat& worldRotation);

  // The object's pose as the simulation holds it. Setting it places the object (and the body at
  // the next step) at once, keeping the velocity.
  Vec3 position() const;
  Quat rotation() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);

  // Centre of mass in the object's frame: the volume-weighted centre of its solid colliders
  // (known once the body has been in a step) unless set. A set centre moves the body's frame only;
  // the inertia stays that of the colliders about their own centre.
  Vec3 centerOfMass() const;
  void SetCenterOfMass(const Vec3& local);
  void ResetCenterOfMass();
  Vec3 worldCenterOfMass() const;

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  friend struct PairFilter;
  friend class Joint;
  friend class Collider;
  friend class ContactTracker;

  float SafeMass() const;
  // Builds (or rebuilds) the Bullet body from the solid colliders the world assigned to it, at
  // the object's current pose, keeping the velocity it had.
  void Build(PhysicsWorld& world, const std::vector<Collider*>& solids, float dt);
  void RemoveFromWorld();
  // Applies field changes that need no rebuild; true when a rebuild is needed instead.
  bool ApplySettings(float dt, bool force);
  // The object's world pose from the body's pose, and back.
  void ObjectPoseFromBody(Vec3& p, Quat& q) const;
  void PlaceBody(const Vec3& objectPos, const Quat& objectRot, bool teleport);
  // Notes the velocity for the contacts and applies the accumulated forces.
  void PreStep();

  PhysicsWorld* world_ = nullptr;
  std::uint32_t serial_ = 0;      // creation order in the world; 0 before the first enable
  std::uint32_t generation_ = 0;  // bumped whenever the Bullet body is (re)created or re-added
  std::unique_ptr<btRigidBody> body_;
  std::unique_ptr<btCompoundShape> compound_;
  std::unique_ptr<btCollisionShape> emptyShape_;
  std::vector<std::shared_ptr<btCollisionShape>> heldShapes_;  // keeps removed colliders' shapes alive
  std::vector<Collider*> solids_;                              // compound child i is solids_[i]
  bool needsRebuild_ = true;
  bool inWorld_ = false;

  // Body frame (centre of mass, principal axes) in the object's frame.
  Vec3 principalPos_{0, 0, 0};
  Quat principalRot_{1, 0, 0, 0};
  Vec3 unitInertia_{1, 1, 1};  // principal moments of inertia per kg
  bool customCenterOfMass_ = false;
  Vec3 customCenter_{0, 0, 0};

  // Field values the Bullet body currently has.
  float appliedMass_ = 0.0f;
  float appliedDrag_ = -1.0f;
  float appliedAngularDrag_ = -1.0f;
  float appliedDt_ = 0.0f;
  bool appliedKinematic_ = false;
  bool appliedGravity_ = true;
  int appliedConstraints_ = -1;
  std::uint32_t group_ = 0;
  std::uint32_t mask_ = 0;

  // The object pose as of the last sync or write-back; a difference means code moved it.
  Vec3 syncedPos_{0, 0, 0};
  Quat syncedRot_{1, 0, 0, 0};
  // Write-back order: nearest ancestor body and depth, refreshed at every sync.
  Rigidbody* ancestorBody_ = nullptr;
  int depth_ = 0;
  std::uint64_t ancestryHierarchy_ = 0, ancestryBodies_ = 0;  // the PhysicsWorld::treeStamp() they hold for
  bool writtenThisStep_ = false;

  bool movePositionSet_ = false;
  bool moveRotationSet_ = false;
  Vec3 movePosition_{0, 0, 0};
  Quat moveRotation_{1, 0, 0, 0};
  bool moveApplied_ = false;  // a kinematic move went into this step

  // Kept until the body exists.
  Vec3 pendingVelocity_{0, 0, 0};
  Vec3 pendingAngularVelocity_{0, 0, 0};
  bool pendingSleep_ = false;

  // Accumulated for the next step (world space).
  Vec3 force_{0, 0, 0};
  Vec3 impulse_{0, 0, 0};
  Vec3 torque_{0, 0, 0};
  Vec3 torqueImpulse_{0, 0, 0};
  Vec3 angularAcceleration_{0, 0, 0};   // applied through the world inertia at the step
  Vec3 angularVelocityChange_{0, 0, 0};
  bool pushed_ = false;  // something was added since the last step

  Vec3 stepVelocity_{0, 0, 0};  // centre-of-mass velocity before the last step (contacts)
  bool warnedMass_ = false;
};

}  // namespace host
