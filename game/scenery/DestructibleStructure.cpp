/*
 * Freezes a jointed structure at start and lets it fall apart on the first hard strike. Start
 * gathers the joints that Break later loosens, so a joint added afterwards is not covered. The
 * contact handler decides whether a strike counts, and the broken flag makes Break run its steps
 * once.
 */
#include "game/scenery/DestructibleStructure.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
// LevelController.h reads Toggle.h, which needs the complete ToggleGroup first.
#include "engine/ui/ToggleGroup.h"
#include "game/LevelController.h"
#include "game/SceneNames.h"
#include "game/scenery/SceneryCommon.h"

HOST_DEFINE_TYPE(DestructibleStructure, "DestructibleStructure")

void DestructibleStructure::Describe(host::TypeBuilder<DestructibleStructure>& t) {
  t.Field("minForceForBreakage", &DestructibleStructure::minForceForBreakage)
      .Field("velocityDamageThreshold", &DestructibleStructure::velocityDamageThreshold)
      .Field("unbreakable", &DestructibleStructure::unbreakable);
}

void DestructibleStructure::Start() {
  levelController = FindLevelController();
  joints.clear();
  for (host::HingeJoint* joint : gameObject().GetComponentsInChildren<host::HingeJoint>()) {
    // Kinematic bodies ignore forces, so the pieces hold still until Break frees them.
    if (auto* body = joint->gameObject().GetComponent<host::Rigidbody>()) body->isKinematic = true;
    joint->breakForce = kIntactStrength;
    joint->breakTorque = kIntactStrength;
    joints.emplace_back(joint);
  }
  if (!gameObject().GetComponent<host::Collider>())
    host::log::Warning("DestructibleStructure on '{}' has no collider of its own: nothing can strike it apart",
                       gameObject().name);
}

void DestructibleStructure::OnCollisionEnter(const host::Collision& collision) {
  if (host::Time::timeSinceLevelLoad() <= kSettleGraceSeconds || unbreakable) return;
  if (!collision.gameObject || !scenery::IsLoadOrCrane(collision.gameObject->tag)) return;
  // Either measure is enough: with the default limits, an impulse of 2 at a relative speed of 1.5
  // breaks it.
  const bool hardEnough = glm::length(collision.impulse) >= minForceForBreakage ||
                          glm::length(collision.relativeVelocity) >= velocityDamageThreshold;
  if (hardEnough) Break();
}

void DestructibleStructure::Break() {
  if (broken) return;
  broken = true;

  for (const host::Ref<host::HingeJoint>& ref : joints) {
    host::HingeJoint* joint = ref.get();
    if (!joint) continue;  // gave way some other way already
    if (auto* body = joint->gameObject().GetComponent<host::Rigidbody>()) body->isKinematic = false;
    joint->breakForce = kBrokenStrength;
    joint->breakTorque = kBrokenStrength;
    // Zero strength lets the joint give way under any load; the others keep 200 and may hold for a
    // while.
    if (host::Random::value() <= 0.5f) {
      joint->breakForce = 0.0f;
      joint->breakTorque = 0.0f;
    }
  }

  // The loop body runs before its test, so this check keeps a count of 0 from making one pick, and
  // an empty list from being indexed.
  if (numOfJointsToBreak > 0.0f && !joints.empty()) {
    int picks = 0;
    do {
      const int pick = host::Random::Range(0, static_cast<int>(joints.size()));
      if (host::HingeJoint* joint = joints[static_cast<std::size_t>(pick)].get()) joint->breakForce = 0.0f;
      // Picks are counted, not joints: a repeat, or a joint already gone, uses one up, so 7 picks
      // can snap fewer than 7 joints.
      ++picks;
    } while (numOfJointsToBreak > static_cast<float>(picks));
  }

  if (auto* own = gameObject().GetComponent<host::Collider>()) own->SetEnabled(false);
}
