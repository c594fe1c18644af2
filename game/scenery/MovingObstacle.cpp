/*
 * Charges for strikes on a moving obstacle and halts it. Update keeps measuring how far the
 * obstacle has moved from a sampled position, and the contact handler uses that distance to price
 * a strike. Both stop the waypoint mover: Update while the level is not running, the handler after
 * a strike.
 */
#include "game/scenery/MovingObstacle.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
// LevelController.h reads Toggle.h, which needs the complete ToggleGroup first.
#include "engine/ui/ToggleGroup.h"
#include "game/LevelController.h"
#include "game/SceneNames.h"
#include "game/scenery/SceneryCommon.h"

HOST_DEFINE_TYPE(MovingObstacle, "MovingObstacle")

void MovingObstacle::Describe(host::TypeBuilder<MovingObstacle>&) {}

void MovingObstacle::Start() {
  waypointController = gameObject().GetComponentInParent<SimpleWaypointMover>();
  mRigidbody = gameObject().GetComponent<host::Rigidbody>();
  // A body on the object itself is preferred to one higher up.
  if (!mRigidbody) mRigidbody = gameObject().GetComponentInParent<host::Rigidbody>();
  levelController = FindLevelController();
  // Starting from the current position keeps the first measurement from being a jump from the
  // origin.
  prevPos = transform().position();
  if (!waypointController)
    host::log::Warning("MovingObstacle on '{}': no SimpleWaypointMover on it or above it; a strike stops nothing",
                       gameObject().name);
  if (!mRigidbody)
    host::log::Warning("MovingObstacle on '{}': no Rigidbody on it or above it; strikes while it moves cost nothing",
                       gameObject().name);
  if (!levelController)
    host::log::Warning("MovingObstacle on '{}': no LevelController on an object named \"{}\"; its damage goes unbooked",
                       gameObject().name, ObjectNames::kLevelController);
}

void MovingObstacle::StopVehicle() {
  if (SimpleWaypointMover* mover = waypointController.get()) mover->Stop();
}

void MovingObstacle::Update() {
  const host::Vec3 position = transform().position();
  // Taken before the sample is renewed, so the frame that renews it still sees the full distance.
  // With a sampleRate of 10 the sample is renewed about every 0.1 s.
  velocity = prevPos - position;
  timer += host::Time::deltaTime();
  if (timer >= 1.0f / sampleRate) {
    timer = 0.0f;
    prevPos = position;
  }
  if (LevelController* lc = levelController.get(); lc && !lc->running) StopVehicle();
}

void MovingObstacle::OnCollisionEnter(const host::Collision& collision) {
  if (!collision.gameObject || !scenery::IsLoadOrCrane(collision.gameObject->tag)) return;
  if (host::Time::timeSinceLevelLoad() <= kSettleGraceSeconds) return;

  const float displacement = glm::length(velocity);
  const float mass = mRigidbody ? mRigidbody->mass : 0.0f;
  // Moving, the cost is distance × mass × baseValue: 0.5 × 100 × 2 gives 100 dollars. Standing
  // still, the contact's impulse takes the place of the first two.
  const float raw = displacement > 0.0f ? displacement * mass * baseValue : glm::length(collision.impulse) * baseValue;
  const int value = static_cast<int>(raw);
  if (value >= 1) {
    if (LevelController* lc = levelController.get()) lc->HitScenery(&gameObject(), value);
  }
  // Outside the value check, so a strike too light to cost a dollar still stops the obstacle.
  StopVehicle();
}
