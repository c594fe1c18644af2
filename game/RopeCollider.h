#pragma once
// RopeCollider: on the cable's collider object (made by DropDude); records where the cable touches
// the object named "Box002", so the drawn cable can bend over it. Contacts with anything else are
// ignored.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"

class RopeCollider : public host::Component {
  HOST_COMPONENT(RopeCollider)
 public:
  static void Describe(host::TypeBuilder<RopeCollider>& t);

  // The name of the one object the cable bends over.
  static constexpr const char* kBendObject = "Box002";

  host::Vec3 collisionPoint{0.0f, 0.0f, 0.0f};  // world: first contact point of the last contact begun
  bool isColliding = false;                      // between the start and the end of such a contact

  void OnCollisionEnter(const host::Collision& collision) override;
  void OnCollisionExit(const host::Collision& collision) override;
};
