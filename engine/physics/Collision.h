#pragma once
// Collision: what OnCollisionEnter/Stay/Exit receive, seen from the receiving side. Every pointer
// and the contact list are valid for the duration of the call only; keep a Ref to anything needed
// later.

#include <span>

#include "engine/core/Math.h"
#include "engine/physics/ContactPoint.h"

namespace host {

class Collider;
class Object;
class Rigidbody;
class Transform;

struct Collision {
  Collider* collider = nullptr;    // the other collider
  Object* gameObject = nullptr;    // the other collider's object
  Rigidbody* rigidbody = nullptr;  // the other collider's body; none for a static collider
  Transform* transform = nullptr;  // the other collider's transform
  // Velocity of the other body minus this side's body (m/s), both at their centres of mass and
  // taken before the step that produced the event (a kinematic body's: that of its move during
  // the step); a static side counts as at rest.
  Vec3 relativeVelocity{0, 0, 0};
  // Total impulse (N·s) the step applied to this side through this pair, along the contact
  // normals: about mass × velocity change on an impact, mass × g × dt while resting. Zero on exit.
  Vec3 impulse{0, 0, 0};
  // The touching points of this step (empty on exit).
  std::span<const ContactPoint> contacts;

  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int index) const { return contacts[static_cast<std::size_t>(index)]; }
};

}  // namespace host
