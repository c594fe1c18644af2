#pragma once
// CraneCollider: a part of the crane that costs money whenever it touches anything, in proportion
// to the impulse of the contact: (baseValue × impulse) dollars, truncated, booked as damage to
// the part when it comes to at least one dollar. No timed guard and no tag test: the crane
// knocking anything at any time is the player's doing.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"

class LevelController;

class CraneCollider : public host::Component {
  HOST_COMPONENT(CraneCollider)
 public:
  static void Describe(host::TypeBuilder<CraneCollider>& t);

  // ---- scene ----
  float baseValue = 0.0f;  // dollars per N·s of contact impulse

  // ---- state ----
  host::Ref<LevelController> levelController;

  void Start() override;
  void OnCollisionEnter(const host::Collision& collision) override;
};
