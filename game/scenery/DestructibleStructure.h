#pragma once
// DestructibleStructure: a structure of pieces held together by hinge joints that stays rigid until
// a load or the crane strikes it hard, then comes apart for good.
//
// Intact: every piece's body is kinematic and every joint holds up to 99999 N and N·m. The first
// qualifying contact on the structure's own collider (a load or the crane, more than 1.0 s after
// the level loaded, impulse at least minForceForBreakage or relative speed at least
// velocityDamageThreshold) breaks it: each piece turns dynamic, each joint is weakened to 200 and
// about half of them (a random draw each) give way at once, then numOfJointsToBreak random picks
// (rounded up, repeats allowed) snap the break force of a joint to 0. The structure's own collider
// is switched off so it breaks only once. Nothing is booked: the loads and the crane pay for
// their own knocks.
//
// The random draws come from host::Random in this order: one value per joint in gathered order,
// then one index per pick.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/HingeJoint.h"

class LevelController;

class DestructibleStructure : public host::Component {
  HOST_COMPONENT(DestructibleStructure)
 public:
  static void Describe(host::TypeBuilder<DestructibleStructure>& t);

  // Break force and torque (N, N·m) of an intact structure's joints and of a broken one's.
  static constexpr float kIntactStrength = 99999.0f;
  static constexpr float kBrokenStrength = 200.0f;
  // Seconds after the level loaded during which nothing breaks the structure.
  static constexpr float kSettleGraceSeconds = 1.0f;

  // ---- scene ----
  float minForceForBreakage = 5.0f;      // N·s of contact impulse at or above which it breaks
  float velocityDamageThreshold = 1.5f;  // m/s of relative speed at or above which it breaks
  bool unbreakable = false;

  // ---- fixed ----
  float numOfJointsToBreak = 7.0f;  // random picks of joints to break outright; 7.5 gives 8

  // ---- state ----
  std::vector<host::Ref<host::HingeJoint>> joints;  // every hinge joint under the object, gathered at start
  host::Ref<LevelController> levelController;
  bool broken = false;  // broken for good: a later hit changes nothing

  void Start() override;
  void OnCollisionEnter(const host::Collision& collision) override;

 private:
  void Break();
};
