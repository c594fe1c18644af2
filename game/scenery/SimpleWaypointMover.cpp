/*
 * Moves a vehicle from waypoint to waypoint: road vehicles by transform steps each frame, trains
 * by eased moves each physics step. Start checks the route and sets running, which Update and
 * FixedUpdate test before touching a waypoint. Update decides arrival for both kinds, and
 * SetNextWaypoint then picks the target and resets the leg state that the movement code uses. The
 * contact callbacks maintain loadGrabbable, which JumpToStart reads to take a load along.
 */
#include "game/scenery/SimpleWaypointMover.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
#include "game/Grabbable.h"
#include "game/scenery/SceneryCommon.h"

HOST_DEFINE_TYPE(SimpleWaypointMover, "SimpleWaypointMover")

namespace {
// Below this distance (metres) the vehicle has no direction to step in.
constexpr float kNoDirection = 0.00001f;

// The eased fraction of a leg at time fraction t: 6t⁵ − 15t⁴ + 10t³, flat at both ends.
float Ease(float t) { return t * t * t * (t * (6.0f * t - 15.0f) + 10.0f); }

// The free load of a contact, or none.
Grabbable* FreeLoad(const host::Collision& collision) {
  if (!collision.gameObject || collision.gameObject->tag != scenery::kGrabbableTag) return nullptr;
  Grabbable* load = collision.gameObject->GetComponent<Grabbable>();
  return load && !load->isGrabbed ? load : nullptr;
}
}  // namespace

void SimpleWaypointMover::Describe(host::TypeBuilder<SimpleWaypointMover>& t) {
  t.Field("waypoints", &SimpleWaypointMover::waypoints)
      .Field("speed", &SimpleWaypointMover::speed)
      .Field("train", &SimpleWaypointMover::train)
      .Field("waitAtWaypoint", &SimpleWaypointMover::waitAtWaypoint)
      .Field("waypointToWaitAt", &SimpleWaypointMover::waypointToWaitAt)
      .Field("timeToWait", &SimpleWaypointMover::timeToWait)
      .Field("loopToStart", &SimpleWaypointMover::loopToStart)
      .Message("Stop", &SimpleWaypointMover::Stop)
      .Message("SetNextWaypoint", &SimpleWaypointMover::SetNextWaypoint);
}

void SimpleWaypointMover::Start() {
  mRigidbody = gameObject().GetComponent<host::Rigidbody>();
  running = false;
  if (waypoints.empty()) {
    host::log::Error("SimpleWaypointMover on '{}' has no waypoints: the vehicle stays where it is", gameObject().name);
    return;
  }
  for (std::size_t i = 0; i < waypoints.size(); ++i) {
    if (!waypoints[i]) {
      host::log::Error("SimpleWaypointMover on '{}': waypoint {} is empty: the vehicle stays where it is",
                       gameObject().name, i);
      return;
    }
  }
  // Target indexes the list unchecked, so a value outside it is pulled to the nearer end: 5 with
  // three waypoints becomes 2.
  currentWaypointTarget = std::clamp(currentWaypointTarget, 0, static_cast<int>(waypoints.size()) - 1);
  running = true;
  lerpingPos = true;
  // A train's first leg is eased from waypoint 0, wherever the vehicle stands. With target 0 both
  // ends coincide, so the first physics step already aims at waypoint 0.
  startPos = waypoints[0]->position();
}

void SimpleWaypointMover::Stop() { running = false; }

host::Transform* SimpleWaypointMover::Target() {
  host::Transform* target = waypoints[static_cast<std::size_t>(currentWaypointTarget)].get();
  if (!target) {
    host::log::Error("SimpleWaypointMover on '{}': waypoint {} is gone: the vehicle stops", gameObject().name,
                     currentWaypointTarget);
    Stop();
  }
  return target;
}

void SimpleWaypointMover::Update() {
  if (!running) return;
  host::Transform* target = Target();
  if (!target) return;
  host::Transform& self = transform();

  if (!train) {
    const host::Vec3 position = self.position();
    const host::Vec3 toTarget = target->position() - position;
    const float distance = glm::length(toTarget);
    // Also keeps the division by distance below away from zero.
    if (distance > kNoDirection) {
      // Never past the waypoint: a step longer than the distance left would swing the vehicle
      // back and forth around it without ever coming within the arrival distance.
      const float step = std::min(speed * host::Time::timeScale(), distance);
      self.SetPosition(position + toTarget / distance * step);
    }
    if (lerpingRot) {
      // Recomputed each frame, because the vehicle drives on while it turns.
      const host::Quat goal = host::LookRotation(target->position() - self.position(), host::Vec3(0.0f, 1.0f, 0.0f));
      rotTimer += host::Time::deltaTime();
      const float fraction = rotTimer / rotateSpeed;
      if (fraction >= 1.0f) {
        self.SetRotation(goal);
        lerpingRot = false;
        rotTimer = 0.0f;
      } else {
        // The blend starts from the current rotation with a growing fraction, so the turn is not
        // at a constant rate. For a fixed goal and 0.1 s frames, the first covers 0.1 of the turn
        // and the second 0.2 of the remaining 0.9, 0.28 in total.
        self.SetRotation(glm::slerp(self.rotation(), goal, fraction));
      }
    }
  }

  // A train may pass this test shortly before its eased leg is complete.
  if (glm::distance(self.position(), target->position()) <= waypointReachedThreshold) {
    if (waitAtWaypoint && currentWaypointTarget == waypointToWaitAt) {
      waitTimer += host::Time::deltaTime();
      if (waitTimer >= timeToWait) {
        SetNextWaypoint();
        waitTimer = 0.0f;
      }
    } else {
      SetNextWaypoint();
    }
  }
}

void SimpleWaypointMover::FixedUpdate() {
  if (!running || !train || !lerpingPos) return;
  host::Transform* target = Target();
  if (!target) return;
  const host::Vec3 goal = target->position();
  posTimer += host::Time::fixedDeltaTime();
  // With speed 4, one second into the leg gives t = 0.25 and an eased fraction of about 0.10.
  const float eased = Ease(posTimer / speed);
  MoveBody(startPos + std::clamp(eased, 0.0f, 1.0f) * (goal - startPos));
  // The curve keeps rising past t = 1, so a step that overshoots the leg's duration still ends it
  // here, while the clamp above holds the position at the goal.
  if (eased >= 1.0f) {
    transform().SetPosition(goal);
    MoveBody(goal);
    lerpingPos = false;
    posTimer = 0.0f;
  }
}

void SimpleWaypointMover::MoveBody(const host::Vec3& p) {
  if (host::Rigidbody* body = mRigidbody.get()) {
    body->MovePosition(p);
    return;
  }
  if (!warnedNoBody_) {
    host::log::Warning("SimpleWaypointMover on '{}' runs as a train without a Rigidbody: it is placed, not moved, "
                       "and pushes nothing along",
                       gameObject().name);
    warnedNoBody_ = true;
  }
  transform().SetPosition(p);
}

void SimpleWaypointMover::PlaceAt(const host::Vec3& p) { transform().SetPosition(p); }

void SimpleWaypointMover::JumpToStart() {
  host::Transform* first = waypoints.front().get();
  if (!first) return;
  const host::Vec3 start = first->position();
  host::Transform* load = loadGrabbable.get();
  // Checked again at the jump, because the load may have been grabbed since the contact that
  // stored it.
  const Grabbable* grabbable = load ? load->gameObject().GetComponent<Grabbable>() : nullptr;
  if (load && grabbable && !grabbable->isGrabbed) {
    // Parented for the jump so the load keeps its place on the vehicle.
    load->SetParent(&transform(), true);
    PlaceAt(start);
    load->SetParent(nullptr, true);
  } else if (load) {
    // On the hook by now: it stays behind.
    load->SetParent(nullptr, true);
    loadGrabbable.reset();
    PlaceAt(start);
  } else {
    PlaceAt(start);
  }
}

void SimpleWaypointMover::SetNextWaypoint() {
  if (waypoints.empty()) return;
  ++currentWaypointTarget;
  if (currentWaypointTarget >= static_cast<int>(waypoints.size())) {
    currentWaypointTarget = 0;
    // Must come before startPos is read below, so the new leg begins at waypoint 0. The target is
    // then waypoint 0 too, so the arrival test normally passes on the next frame.
    if (loopToStart) JumpToStart();
  }
  lerpingRot = true;
  lerpingPos = true;
  startPos = transform().position();
  // A leg ended early by the arrival test leaves time on the timer, which would start the next leg
  // partway along its curve.
  posTimer = 0.0f;
}

void SimpleWaypointMover::OnCollisionStay(const host::Collision& collision) {
  if (FreeLoad(collision)) loadGrabbable = collision.transform;
}

void SimpleWaypointMover::OnCollisionExit(const host::Collision& collision) {
  // Tests the tag alone, since FreeLoad would reject a load that leaves because it was grabbed. If
  // another free load still rests on the vehicle, its next stay contact stores it again.
  if (collision.gameObject && collision.gameObject->tag == scenery::kGrabbableTag) loadGrabbable.reset();
}
