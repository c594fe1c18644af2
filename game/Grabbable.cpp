/*
 * Runs a load the crane can carry: it turns hard hits and long scrapes into damage, reports the
 * load lost when it leaves the level bounds unheld, and straightens it inside a rotator. Start
 * records the rotation to return to and finds the controller and body. Trigger events set
 * `rotating`, which FixedUpdate reads at each physics step.
 */
#include "game/Grabbable.h"

#include <cmath>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
// LevelController.h reads Toggle.h, which needs the complete ToggleGroup first.
#include "engine/ui/ToggleGroup.h"
#include "game/CrashSound.h"
#include "game/LevelController.h"
#include "game/SceneNames.h"
#include "game/Task.h"

HOST_DEFINE_TYPE(Grabbable, "Grabbable")

namespace {
constexpr const char* kCraneTag = "Crane";
constexpr const char* kRotatorTag = "Rotator";
constexpr const char* kLevelBoundsTag = "LevelBounds";
constexpr const char* kTrainName = "Train";
}  // namespace

void Grabbable::Describe(host::TypeBuilder<Grabbable>& t) {
  t.Field("colliders", &Grabbable::colliders)
      .Field("crashVolume", &Grabbable::crashVolume)
      .Field("isGrabbed", &Grabbable::isGrabbed)
      .Field("inDropZone", &Grabbable::inDropZone)
      .Message("PlayClip", &Grabbable::PlayClip);
}

void Grabbable::Start() {
  hookTransform = transform().Find(kGrabPointName);
  levelController = FindLevelController();
  mRigidbody = gameObject().GetComponent<host::Rigidbody>();

  // Both targets are taken here, before gravity acts: the world yaw serves to test how far off the
  // load is, the local rotation is what it is turned back to.
  targetRotation = host::Vec3(0.0f, transform().eulerAngles().y, 0.0f);
  targetQuat = transform().localRotation();

  source = gameObject().GetComponent<host::AudioSource>();
  if (!source) source = gameObject().AddComponent<host::AudioSource>();
  collisionSounds = host::Resources::LoadAllSounds(kCrashSoundFolder);

  if (mRigidbody) {
    mRigidbody->useGravity = false;
    // The callback holds the body's reference rather than `this` and tests it first, since the
    // body may be gone when the delay ends.
    Task::DeferredCall(kGravityDelaySeconds, [body = mRigidbody] {
      if (body) body->useGravity = true;
    });
  } else {
    host::log::Warning("Grabbable on '{}' has no Rigidbody: it cannot fall, be straightened or be grabbed",
                       gameObject().name);
  }
}

// Warns once per load, so repeated hits without a controller do not flood the log.
LevelController* Grabbable::Controller() {
  if (LevelController* lc = levelController.get()) return lc;
  if (!warnedNoController_) {
    host::log::Warning("Grabbable on '{}': no LevelController on an object named \"{}\"; damage and loss go unbooked",
                       gameObject().name, ObjectNames::kLevelController);
    warnedNoController_ = true;
  }
  return nullptr;
}

// The sound plays even when there is no controller to book the damage.
void Grabbable::Damage(int value) {
  if (LevelController* lc = Controller()) lc->DamageGrabbable(&transform(), value);
  PlayClip();
}

void Grabbable::PlayClip() {
  PlayCrashSound(source.get(), crashVolume, collisionSounds);
}

void Grabbable::OnCollisionEnter(const host::Collision& collision) {
  if (host::Time::timeSinceLevelLoad() <= kImpactGraceSeconds) return;
  const float relativeSpeed = glm::length(collision.relativeVelocity);
  // The cast drops the fraction: a speed of 2.6 with a baseValue of 1 books 2.
  if (relativeSpeed > velocityDamageThreshold) Damage(static_cast<int>(relativeSpeed * baseValue));
}

void Grabbable::OnCollisionStay(const host::Collision& collision) {
  // Contact with the load's own direct children is no scrape, nor, on the next line, is the crane
  // touching a load it holds.
  if (collision.transform && collision.transform->parent() == &transform()) return;
  if (isGrabbed && collision.gameObject && collision.gameObject->tag == kCraneTag) return;
  if (glm::length(collision.relativeVelocity) < kScrapeMinSpeed) return;
  // The timer is not cleared when contact ends, so short scrapes add up. With a dragDamageRate of
  // 2, damage comes after 0.5 s of contact.
  dragDamageTimer += host::Time::fixedDeltaTime();
  if (dragDamageTimer >= 1.0f / dragDamageRate) {
    dragDamageTimer = 0.0f;
    Damage(dragDamage);
  }
}

void Grabbable::OnCollisionExit(const host::Collision& collision) {
  if (!collision.gameObject || collision.gameObject->name != kTrainName) return;
  host::Transform* parent = transform().parent();
  // Lets go of the train only if it is still the direct parent; another parent is left alone.
  if (parent && parent->gameObject().name == kTrainName) transform().SetParent(nullptr, true);
}

void Grabbable::OnTriggerEnter(host::Collider& other) {
  if (other.gameObject().tag == kRotatorTag) rotating = true;
}

void Grabbable::OnTriggerExit(host::Collider& other) {
  const std::string& tag = other.gameObject().tag;
  if (tag == kRotatorTag) rotating = false;
  // A held load may cross the bounds without counting as lost.
  if (tag == kLevelBoundsTag && !isGrabbed) {
    if (LevelController* lc = Controller()) lc->LostGrabbable();
  }
}

void Grabbable::FixedUpdate() {
  host::Rigidbody* body = mRigidbody.get();
  if (!body) return;
  if (!rotating) {
    // Outside a rotator this runs at every step, so constraints set elsewhere on the body do not
    // last.
    body->constraints = host::RigidbodyConstraints::None;
    return;
  }
  // Spin is stopped and rotation frozen so that physics does not work against the rotation set
  // below.
  body->SetAngularVelocity(host::Vec3(0.0f));
  body->constraints = host::RigidbodyConstraints::FreezeRotation;

  const host::Vec3 yaw(0.0f, transform().eulerAngles().y, 0.0f);
  if (glm::distance(yaw, targetRotation) > kStraightTolerance) {
    const host::Quat from = transform().localRotation();
    // The shorter way round: q and -q are the same rotation.
    const host::Quat to = glm::dot(from, targetQuat) < 0.0f ? -targetQuat : targetQuat;
    // The step time is the blend weight: at 0.02 s each step covers about 2% of what is left, so
    // the turn slows as it nears the target. The sum must be normalized because blending shortens
    // the quaternion.
    const float t = host::Time::fixedDeltaTime();
    transform().SetLocalRotation(glm::normalize(from * (1.0f - t) + to * t));
  } else {
    // Within the tolerance the exact target is set, which ends a blend that would otherwise only
    // creep closer.
    transform().SetLocalRotation(targetQuat);
  }
}
