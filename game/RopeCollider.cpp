/*
 * Follows contact with one named object: its start raises the flag and stores a point, its end
 * lowers the flag and leaves the point as it was.
 */
#include "game/RopeCollider.h"

#include "engine/core/Object.h"
#include "engine/physics/Collision.h"

HOST_DEFINE_TYPE(RopeCollider, "RopeCollider")

void RopeCollider::Describe(host::TypeBuilder<RopeCollider>& t) {
  t.Field("collisionPoint", &RopeCollider::collisionPoint).Field("isColliding", &RopeCollider::isColliding);
}

void RopeCollider::OnCollisionEnter(const host::Collision& collision) {
  if (!collision.gameObject || collision.gameObject->name != kBendObject) return;
  isColliding = true;
  // A contact reported without points still counts as colliding and keeps the earlier point.
  if (collision.contactCount() > 0) collisionPoint = collision.GetContact(0).point;
}

void RopeCollider::OnCollisionExit(const host::Collision& collision) {
  if (!collision.gameObject || collision.gameObject->name != kBendObject) return;
  isColliding = false;
}
