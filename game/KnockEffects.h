#pragma once
// KnockEffects: what a knock looks like. Every load of the level gets a listener; a contact that
// would cost damage (the load's own damage speed, after the level's settling grace) throws up a
// puff of dust and a few fragments at the contact point, and a heavy one (heavyKnockSpeed and
// more) shakes the picture through the camera controller. Every knock also rumbles the pad in use,
// stronger for a harder hit, unless the stored setting kRumbleKey is 0; so do the crane's own
// parts knocking something (CraneCollider). Loads added later are picked up within a second.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Collision.h"

#include <vector>

class CameraController;
class Grabbable;

class KnockEffects : public host::Component {
  HOST_COMPONENT(KnockEffects)
 public:
  static void Describe(host::TypeBuilder<KnockEffects>& t);

  // ---- fixed ----
  int fragments = 6;              // pieces thrown per knock
  int dustPuffs = 4;              // puffs per knock
  float heavyKnockSpeed = 4.0f;   // m/s of impact from which the picture shakes
  float shakePerSpeed = 0.06f;    // metres of jolt per m/s of impact
  float rumblePerSpeed = 0.12f;   // share of the pad's full rumble per m/s of impact (at most all of it)
  float rumbleSeconds = 0.18f;    // how long a knock's rumble lasts
  host::Color dustColor{0.80f, 0.74f, 0.62f, 0.55f};
  host::Color fragmentColor{0.35f, 0.33f, 0.30f, 1.0f};

  // The stored setting that lets knocks rumble the pad: 1 (the default) yes, 0 no.
  static constexpr const char* kRumbleKey = "jibstack.settings.rumble";

  // ---- state ----
  int knocks = 0;  // knocks shown since the level started

  // Shows a knock at `point` at `speed` m/s of impact.
  void Knock(const host::Vec3& point, float speed);
  // Only the rumble of a knock at `speed` m/s (the crane's own parts knocking something).
  void Rumble(float speed);

  void Update() override;

 private:
  void ListenToLoads();
  float sinceListed_ = 1e9f;
  unsigned seed_ = 1;
  std::vector<Grabbable*> loads_;  // ListenToLoads' list, kept from one look to the next
};

// KnockListener: put on each load by KnockEffects; reports the load's knocks to it.
class KnockListener : public host::Component {
  HOST_COMPONENT(KnockListener)
 public:
  static void Describe(host::TypeBuilder<KnockListener>&) {}
  host::Ref<KnockEffects> effects;
  void OnCollisionEnter(const host::Collision& collision) override;
};

// KnockDebris: one puff or fragment, moving by itself and gone after its life.
class KnockDebris : public host::Component {
  HOST_COMPONENT(KnockDebris)
 public:
  static void Describe(host::TypeBuilder<KnockDebris>&) {}
  host::Vec3 velocity{0.0f};
  float gravity = 0.0f;   // m/s² downwards
  float growth = 0.0f;    // size gained per second, as a share of the start size
  float life = 1.0f;      // seconds
  float age = 0.0f;
  float startAlpha = -1.0f;  // the colour's alpha when it started; taken at the first frame
  void Update() override;
};
