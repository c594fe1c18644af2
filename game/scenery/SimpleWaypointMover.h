#pragma once
// SimpleWaypointMover: drives a vehicle along a list of waypoints until it is stopped for good.
//
// Road vehicle (not `train`): each frame the object steps `speed` × time scale metres straight
// towards the target waypoint (a step per frame, not per second, so time scale 0 holds it still)
// and, after each waypoint, turns to face the next one over `rotateSpeed` seconds.
// Train: each leg is one kinematic physics move per step along an eased curve (smooth start and
// stop) lasting `speed` seconds; a train never turns.
// Both: within waypointReachedThreshold of the target the vehicle goes on to the next waypoint, or
// first waits timeToWait seconds at waypointToWaitAt when waitAtWaypoint is set. After the last
// waypoint it drives back to waypoint 0, or with loopToStart jumps there, taking along a free load
// standing on it (loadGrabbable: kept while a free load's contact persists, cleared when it ends).
//
// Stop() ends the run for good (MovingObstacle calls it when the vehicle is struck or the level
// stops). A mover with no waypoint, or with an empty entry, logs an error and never runs; the
// content checker reports such objects before they get that far.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Rigidbody.h"

class SimpleWaypointMover : public host::Component {
  HOST_COMPONENT(SimpleWaypointMover)
 public:
  static void Describe(host::TypeBuilder<SimpleWaypointMover>& t);

  // ---- scene ----
  std::vector<host::Ref<host::Transform>> waypoints;  // the route; at least one entry
  float speed = 0.0f;           // road vehicle: metres per frame at time scale 1; train: seconds per leg
  bool train = false;           // eased physics moves, no turning
  bool waitAtWaypoint = false;  // pause at waypointToWaitAt
  int waypointToWaitAt = 0;     // index into waypoints
  float timeToWait = 0.0f;      // seconds of scaled time
  bool loopToStart = false;     // after the last waypoint, jump to waypoint 0 instead of driving there

  // ---- fixed ----
  float waypointReachedThreshold = 0.05f;  // metres: arrival distance
  float rotateSpeed = 1.0f;                // seconds a turn towards the next waypoint takes

  // ---- state ----
  host::Ref<host::Transform> loadGrabbable;  // the free load touching the vehicle; none when none
  int currentWaypointTarget = 0;             // always indexes waypoints
  bool running = false;
  float waitTimer = 0.0f;
  float rotTimer = 0.0f;
  float posTimer = 0.0f;
  bool lerpingRot = false;  // a turn is in progress (road vehicles)
  bool lerpingPos = false;  // a leg is in progress (trains)
  host::Vec3 startPos{0.0f};  // where the current leg began
  host::Ref<host::Rigidbody> mRigidbody;

  // Ends the run for good: the vehicle stands where it is for the rest of the level.
  void Stop();
  // Makes the next waypoint the target (past the last: waypoint 0, jumping there with
  // loopToStart) and begins the leg and turn towards it from where the vehicle stands.
  void SetNextWaypoint();

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnCollisionStay(const host::Collision& collision) override;
  void OnCollisionExit(const host::Collision& collision) override;

 private:
  // The target waypoint; none (after logging once and stopping) when that entry is gone.
  host::Transform* Target();
  // Places the vehicle at p: the transform at once, a body at the next step.
  void PlaceAt(const host::Vec3& p);
  // A train's move for this physics step.
  void MoveBody(const host::Vec3& p);
  void JumpToStart();

  bool warnedNoBody_ = false;
};
