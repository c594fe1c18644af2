/*
 * Turns contacts into charges on the level controller, each with a crash sound. Start gathers the
 * controller, an audio source and the clips that the contact handler later uses. The handler drops
 * early contacts, then tests for a strike by a load or the crane and for a fall to the ground.
 */
#include "game/scenery/CollidableScenery.h"

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
// LevelController.h reads Toggle.h, which needs the complete ToggleGroup first.
#include "engine/ui/ToggleGroup.h"
#include "game/CrashSound.h"
#include "game/LevelController.h"
#include "game/SceneNames.h"
#include "game/scenery/SceneryCommon.h"

HOST_DEFINE_TYPE(CollidableScenery, "CollidableScenery")

void CollidableScenery::Describe(host::TypeBuilder<CollidableScenery>& t) {
  t.Field("damageOnHit", &CollidableScenery::damageOnHit)
      .Field("groundLevel", &CollidableScenery::groundLevel)
      .Field("objectValue_ground", &CollidableScenery::objectValue_ground)
      .Field("crashVolume", &CollidableScenery::crashVolume)
      .Message("PlayClip", &CollidableScenery::PlayClip);
}

void CollidableScenery::Start() {
  levelController = FindLevelController();
  if (!levelController)
    host::log::Warning("CollidableScenery on '{}': no LevelController on an object named \"{}\"; its damage goes unbooked",
                       gameObject().name, ObjectNames::kLevelController);
  source = gameObject().GetComponent<host::AudioSource>();
  // An object without a source gets one, so the scene need not supply it.
  if (!source) source = gameObject().AddComponent<host::AudioSource>();
  collisionSounds = host::Resources::LoadAllSounds(kCrashSoundFolder);
}

void CollidableScenery::PlayClip() {
  PlayCrashSound(source.get(), crashVolume, collisionSounds);
}

void CollidableScenery::OnCollisionEnter(const host::Collision& collision) {
  // A contact at exactly 1.5 s is still free.
  if (host::Time::timeSinceLevelLoad() <= kSettleGraceSeconds) return;
  if (!collision.gameObject) return;
  const std::string& tag = collision.gameObject->tag;

  if (damageOnHit && scenery::IsLoadOrCrane(tag)) {
    const float relativeSpeed = glm::length(collision.relativeVelocity);
    // A speed of exactly 0.5 costs nothing. At 2.347 the charge is 234.7, cut to 234 dollars.
    if (relativeSpeed <= velocityDamageThreshold) return;
    if (LevelController* lc = levelController.get()) lc->HitScenery(&gameObject(), static_cast<int>(relativeSpeed * baseValue));
    // The sound plays even when no controller is there to book the charge.
    PlayClip();
  }

  if (!groundLevel && tag == scenery::kGroundTag) {
    if (LevelController* lc = levelController.get()) lc->KnockSomethingToGround(&gameObject(), objectValue_ground);
    PlayClip();
  }
}
