#pragma once
// CollidableScenery: a building or prop that costs money when a load or the crane strikes it hard
// enough, and when it is knocked down onto the ground. Each charge plays a crash sound.
//
// Contacts in the first 1.5 s after the level loaded are the level settling and cost nothing. A
// hit costs (relative speed × baseValue) dollars, truncated, once the speed is above
// velocityDamageThreshold. An object that does not stand on the ground (a rooftop prop: not
// groundLevel) costs objectValue_ground when it touches the "Ground", however gently, and whether
// or not damageOnHit is set.
//
// Contacts reach the component through the colliders of its own object (and, when the object
// carries a body, through every collider of that body).

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"

class LevelController;

class CollidableScenery : public host::Component {
  HOST_COMPONENT(CollidableScenery)
 public:
  static void Describe(host::TypeBuilder<CollidableScenery>& t);

  static constexpr const char* kCrashSoundFolder = "Audio/BuildingCrashSounds";
  // Seconds after the level loaded during which contacts cost nothing.
  static constexpr float kSettleGraceSeconds = 1.5f;

  // ---- scene ----
  bool damageOnHit = false;    // hits by loads or the crane cost money
  bool groundLevel = false;    // stands on the ground: touching the ground costs nothing
  int objectValue_ground = 0;  // dollars charged when it touches the ground (not groundLevel)
  float crashVolume = 0.6f;    // 0..1, crash sounds

  // ---- fixed ----
  float velocityDamageThreshold = 0.5f;  // m/s a hit must exceed to cost money
  float baseValue = 100.0f;              // dollars per m/s of relative speed

  // ---- state ----
  std::vector<host::AssetRef<host::AudioClip>> collisionSounds;  // every clip of kCrashSoundFolder
  host::Ref<host::AudioSource> source;  // the object's own, or one added at start
  host::Ref<LevelController> levelController;

  // One crash sound picked at random, at crashVolume and a pitch in 0.9..1.1, as a one-shot.
  void PlayClip();

  void Start() override;
  void OnCollisionEnter(const host::Collision& collision) override;
};
