#pragma once
// MovingObstacle: the part of a vehicle that charges for being struck and stops the vehicle. It
// sits on the vehicle or on a child of it (say the cab of a train, so a load set down on the
// flatbed does not count as a strike), and works with the SimpleWaypointMover on its object or
// its nearest ancestor that has one.
//
// It samples its position sampleRate times a second; `velocity` is the displacement since the
// last sample (over at most one sample period, not a speed per second). A load or the crane
// touching it more than 1.0 s after the level loaded costs (displacement × mass × baseValue)
// dollars, or (impulse × baseValue) when the vehicle has not moved since the sample, truncated and
// booked when at least one dollar; the vehicle stops for good either way. It also stops the
// vehicle once the level controller is no longer running the level.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Rigidbody.h"
#include "game/scenery/SimpleWaypointMover.h"

class LevelController;

class MovingObstacle : public host::Component {
  HOST_COMPONENT(MovingObstacle)
 public:
  static void Describe(host::TypeBuilder<MovingObstacle>& t);

  // Seconds after the level loaded during which contacts neither charge nor stop the vehicle.
  static constexpr float kSettleGraceSeconds = 1.0f;

  // ---- fixed ----
  float baseValue = 100.0f;  // dollars per (metre of displacement × kg), or per N·s of impulse
  float sampleRate = 10.0f;  // position samples per second

  // ---- state ----
  host::Vec3 prevPos{0.0f};   // position at the last sample
  host::Vec3 velocity{0.0f};  // prevPos − current position, refreshed each frame
  float timer = 0.0f;         // seconds since the last sample
  host::Ref<SimpleWaypointMover> waypointController;
  // This object's body; on a child without one, the vehicle body its colliders belong to.
  host::Ref<host::Rigidbody> mRigidbody;
  host::Ref<LevelController> levelController;

  void Start() override;
  void Update() override;
  void OnCollisionEnter(const host::Collision& collision) override;

 private:
  void StopVehicle();
};
