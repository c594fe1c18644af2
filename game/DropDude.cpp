/*
 * Ties the hook to its trolley at start, then redraws the cable between them after every frame.
 * The rope joint drives all of it: its own object gives one end of the cable, its connected body
 * the other. The same two points place the cable's box collider, whose RopeCollider component can
 * hand back a contact point at which the line bends. Separately, a latch set by movement feeds the
 * question whether the assembly has come to rest; it needs guyDropped to be set first, which
 * releasing the anchor does not do.
 */
#include "game/DropDude.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "game/RopeCollider.h"

HOST_DEFINE_TYPE(DropDude, "DropDude")

void DropDude::Describe(host::TypeBuilder<DropDude>& t) {
  t.Field("ropeJoint", &DropDude::ropeJoint).Field("guyDropped", &DropDude::guyDropped);
}

void DropDude::Start() {
  rigidbodies.clear();
  // Collected before the cable's collider object is created below, so that object's own rigidbody
  // does not get into the list and count in the mean speed.
  for (host::Rigidbody* body : gameObject().GetComponentsInChildren<host::Rigidbody>())
    if (body->gameObject().name.find(kJointNameFragment) == std::string::npos) rigidbodies.emplace_back(body);

  line = gameObject().GetComponentInChildren<host::LineRenderer>();
  if (!line) host::log::Warning("DropDude on '{}' has no line renderer in its tree; the cable is not drawn", gameObject().name);
  if (line && line->positionCount() != 3) {
    host::log::Warning("DropDude on '{}': the cable line has {} points, not 3; it now has 3", gameObject().name,
                       line->positionCount());
    line->SetPositionCount(3);
  }

  host::Runtime& rt = host::RT();
  host::Object* rope = rt.CreateObject(kRopeObjectName);
  col = rope->AddComponent<host::BoxCollider>();
  rope->layer = kRopeSetupLayer;  // kept out of every pair until it is finished
  rope->AddComponent<RopeCollider>();
  rope->AddComponent<host::Rigidbody>();
  col->isTrigger = false;
  rope->layer = kRopeLayer;
  if (line) rope->transform().SetParent(&line->transform());
  col->SetEnabled(false);

  if (host::SpringJoint* joint = ropeJoint.get()) {
    if (!joint->connectedBody) {
      host::Object* trolley = rt.Find(kTrolleyName);
      host::Rigidbody* anchor = trolley ? trolley->GetComponent<host::Rigidbody>() : nullptr;
      if (anchor) {
        joint->connectedBody = anchor;
      } else {
        host::log::Warning("DropDude on '{}' found no body on an object named '{}' to hang the cable from",
                           gameObject().name, kTrolleyName);
      }
    }
  } else {
    host::log::Warning("DropDude on '{}' has no rope joint; no cable is drawn", gameObject().name);
  }
}

void DropDude::Update() {
  // The watch latches: one listed body above 0.5 m/s arms it, and from then on this returns at
  // once. Without it an assembly that has not yet begun to fall would pass for one that has
  // stopped.
  if (!guyDropped || checkingForStoppage) return;
  for (const host::Ref<host::Rigidbody>& body : rigidbodies)
    if (body && body->speed() > 0.5f) {
      checkingForStoppage = true;
      return;
    }
}

void DropDude::LateUpdate() {
  host::LineRenderer* cable = line.get();
  const host::SpringJoint* joint = ropeJoint.get();
  if (!joint) {
    if (cable) cable->SetEnabled(false);
    return;
  }

  const host::Vec3 start = joint->transform().position();
  const host::Rigidbody* anchor = joint->connectedBody.get();
  // Without a connected body the joint holds to the world, where its connected anchor is.
  const host::Vec3 end = anchor ? anchor->transform().position() : joint->connectedAnchor;
  // Placed before the test for a line, so the collider follows the cable even when nothing is
  // drawn.
  UpdateCollider(start, end);
  if (!cable) return;
  cable->SetPosition(0, start);
  cable->SetPosition(2, end);

  // With no contact the middle point lies on the hook end, so the three points draw one straight
  // line. Only an enabled collider that reports a contact moves it.
  host::Vec3 bend = start;
  if (const host::BoxCollider* box = col.get(); box && box->enabled())
    if (const RopeCollider* rope = box->gameObject().GetComponent<RopeCollider>(); rope && rope->isColliding)
      bend = rope->collisionPoint;
  cable->SetPosition(1, bend);
  cable->SetEnabled(true);
}

void DropDude::UpdateCollider(const host::Vec3& startPos, const host::Vec3& endPos) {
  host::BoxCollider* box = col.get();
  if (!box) return;
  box->size = host::Vec3(glm::distance(startPos, endPos), kRopeThickness, kRopeThickness);

  // The size of the slope comes first and its sign after. From (0, 4) to (4, 0) it is 1, turned to
  // -1 because the cable falls to the right, which gives -45 degrees. A vertical cable divides by
  // zero, giving infinity, and the arctangent makes that 90 degrees. A box looks the same after
  // half a turn, so angles from -90 to 90 cover each direction.
  float slope = std::fabs((startPos.y - endPos.y) / (startPos.x - endPos.x));
  if ((startPos.y < endPos.y && startPos.x > endPos.x) || (startPos.y > endPos.y && startPos.x < endPos.x)) slope = -slope;
  // Two equal points have no slope (0 / 0); lay the box flat rather than feed a NaN rotation to
  // the physics.
  if (std::isnan(slope)) slope = 0.0f;
  const float degrees = std::atan(slope) * 57.29578f;
  const float radians = degrees * 0.017453292f;

  host::Transform& t = box->transform();
  t.SetPositionAndRotation((startPos + endPos) * 0.5f, glm::angleAxis(radians, host::Vec3(0.0f, 0.0f, 1.0f)));
}

// Without an anchor this changes nothing, the cable's collider included. The joint keeps its
// connected body, so the hook stays tied to the released anchor and LateUpdate goes on drawing the
// cable between them.
void DropDude::BreakAnchorPoint() {
  const host::SpringJoint* joint = ropeJoint.get();
  host::Rigidbody* anchor = joint ? joint->connectedBody.get() : nullptr;
  if (!anchor) {
    host::log::Warning("DropDude on '{}' has no anchor body to release", gameObject().name);
    return;
  }
  anchor->isKinematic = false;
  anchor->useGravity = true;
  if (host::Collider* c = anchor->gameObject().GetComponent<host::Collider>()) c->SetEnabled(true);
  if (host::BoxCollider* box = col.get()) box->SetEnabled(false);
}

// The mean is stored even while the watch is not armed. Speeds of 0.1, 0.2 and 0.6 give 0.3, which
// passes as stopped although one body still moves. Bodies that are gone are left out of both sum
// and count, and an empty list gives 0 rather than a division by zero.
bool DropDude::CheckStopped() {
  float total = 0.0f;
  int counted = 0;
  for (const host::Ref<host::Rigidbody>& body : rigidbodies)
    if (body) {
      total += body->speed();
      ++counted;
    }
  currentVelocity = counted > 0 ? total / static_cast<float>(counted) : 0.0f;
  return currentVelocity < 0.4f && checkingForStoppage;
}
