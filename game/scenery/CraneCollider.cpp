/*
 * Charges for contacts of a crane part and makes the knock felt. The charge follows the contact's
 * impulse, while the rumble follows the relative speed.
 */
#include "game/scenery/CraneCollider.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collision.h"
// LevelController.h reads Toggle.h, which needs the complete ToggleGroup first.
#include "engine/ui/ToggleGroup.h"
#include "game/KnockEffects.h"
#include "game/LevelController.h"
#include "game/SceneNames.h"
#include "game/scenery/SceneryCommon.h"

HOST_DEFINE_TYPE(CraneCollider, "CraneCollider")

void CraneCollider::Describe(host::TypeBuilder<CraneCollider>& t) { t.Field("baseValue", &CraneCollider::baseValue); }

void CraneCollider::Start() {
  levelController = FindLevelController();
  if (!levelController)
    host::log::Warning("CraneCollider on '{}': no LevelController on an object named \"{}\"; its damage goes unbooked",
                       gameObject().name, ObjectNames::kLevelController);
}

void CraneCollider::OnCollisionEnter(const host::Collision& collision) {
  const int value = static_cast<int>(baseValue * glm::length(collision.impulse));
  // With baseValue 2, an impulse of 0.4 gives 0.8, cut to 0, and ends here without a rumble; 3.7
  // gives 7 dollars. A baseValue of 0 therefore silences the rumble too. The rumble does not need
  // a level controller.
  if (value < 1) return;
  if (LevelController* lc = levelController.get()) lc->DamageGrabbable(&transform(), value);
  // The player feels the crane knock something, as a load's knock.
  if (host::Runtime* rt = gameObject().runtime())
    if (KnockEffects* effects = rt->FindObjectOfType<KnockEffects>()) effects->Rumble(glm::length(collision.relativeVelocity));
}
