/*
 * Start looks up the body on the same object, and Update turns its world velocity into the
 * object's frame, zeroes the flagged components and turns the result back.
 */
#include "game/RigidbodyLocalLock.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"

HOST_DEFINE_TYPE(RigidbodyLocalLock, "RigidbodyLocalLock")

void RigidbodyLocalLock::Describe(host::TypeBuilder<RigidbodyLocalLock>& t) {
  t.Field("freezePositionX", &RigidbodyLocalLock::freezePositionX)
      .Field("freezePositionY", &RigidbodyLocalLock::freezePositionY)
      .Field("freezePositionZ", &RigidbodyLocalLock::freezePositionZ);
}

void RigidbodyLocalLock::Start() { mRigidbody = gameObject().GetComponent<host::Rigidbody>(); }

void RigidbodyLocalLock::Update() {
  host::Rigidbody* body = mRigidbody.get();
  if (!body) {
    // Update keeps running without a body, so the flag holds the warning to one per component.
    if (!warned_) {
      host::log::Warning("RigidbodyLocalLock on '{}' has no Rigidbody on its object; it locks nothing", gameObject().name);
      warned_ = true;
    }
    return;
  }
  if (!freezePositionX && !freezePositionY && !freezePositionZ) return;

  const host::Quat rotation = transform().rotation();
  const host::Vec3 world = body->velocity();
  // With the object turned 90 degrees about Y, its own X lies along the world Z axis:
  // freezePositionX then removes the world Z part and keeps world X and Y.
  host::Vec3 local = glm::inverse(rotation) * world;
  if (freezePositionX) local.x = 0.0f;
  if (freezePositionY) local.y = 0.0f;
  if (freezePositionZ) local.z = 0.0f;
  const host::Vec3 locked = rotation * local;
  // Writing a velocity wakes the body: leave one that is already still alone, so it can sleep.
  if (locked != world) body->SetVelocity(locked);
}
