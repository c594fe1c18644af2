#pragma once
// Grabbable: the component on every load. It starts the load without gravity for a moment (so the
// level settles before anything falls), books impact and scrape damage with the level controller
// and plays a crash sound, straightens the load while it passes through a "Rotator" volume,
// leaves a train it rode on when the two part, and loses the level when it leaves the level's
// bounds on its own. The hook's Grabber sets isGrabbed and joint; the load's delivery zone writes
// inDropZone every frame.
//
// Contacts reach this component through the load's body, so every collider and trigger of the
// load's tree reports here.

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/Rigidbody.h"

class LevelController;

class Grabbable : public host::Component {
  HOST_COMPONENT(Grabbable)
 public:
  static void Describe(host::TypeBuilder<Grabbable>& t);

  static constexpr const char* kGrabPointName = "grabpoint";
  static constexpr const char* kCrashSoundFolder = "Audio/BarrelCrashSounds";
  // Contacts this soon after the level loaded are the level settling, not the player's doing.
  static constexpr float kImpactGraceSeconds = 1.5f;
  // The load hangs still this long at the start, so loads placed a little apart settle together.
  static constexpr float kGravityDelaySeconds = 0.1f;
  // Relative speed (m/s) below which a persisting contact is resting, not scraping.
  static constexpr float kScrapeMinSpeed = 0.2f;
  // Yaw error (degrees) below which straightening snaps to the starting rotation.
  static constexpr float kStraightTolerance = 0.01f;

  // ---- scene ----
  std::vector<host::Ref<host::Object>> colliders;  // the load's detection volumes (delivery zones count them)
  float crashVolume = 0.6f;                        // 0..1, crash sounds

  // ---- damage tuning, the same for every load ----
  float velocityDamageThreshold = 1.0f;  // m/s a new contact must exceed to do damage
  float baseValue = 50.0f;               // dollars per m/s of impact
  float dragDamageRate = 2.0f;           // scrape damage events per second of scraping
  float dragDamageTimer = 0.0f;          // s of scraping towards the next event; kept across contacts
  int dragDamage = 10;                   // dollars per scrape event

  // ---- state ----
  host::Ref<host::FixedJoint> joint;         // to the hook while grabbed
  host::Ref<host::Transform> hookTransform;  // the child "grabpoint"; its up axis points away from the load
  bool isGrabbed = false;
  host::Ref<host::Rigidbody> mRigidbody;
  host::Ref<LevelController> levelController;
  bool rotating = false;         // inside a "Rotator" volume
  host::Vec3 targetRotation{0};  // (0, starting yaw in degrees, 0)
  host::Quat targetQuat{1, 0, 0, 0};  // starting local rotation
  std::vector<host::AssetRef<host::AudioClip>> collisionSounds;
  host::Ref<host::AudioSource> source;
  bool inDropZone = false;

  // One crash sound picked at random, at crashVolume and a pitch in 0.9..1.1.
  void PlayClip();

  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const host::Collision& collision) override;
  void OnCollisionStay(const host::Collision& collision) override;
  void OnCollisionExit(const host::Collision& collision) override;
  void OnTriggerEnter(host::Collider& other) override;
  void OnTriggerExit(host::Collider& other) override;

 private:
  // The level controller, warning once when the scene has none.
  LevelController* Controller();
  void Damage(int value);

  bool warnedNoController_ = false;
};
