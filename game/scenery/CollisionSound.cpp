/*
 * Plays a random clip on contact with chosen layers, through the source found at start. The
 * handler filters by layer first, then by whether the source is free.
 */
#include "game/scenery/CollisionSound.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "game/scenery/SceneryCommon.h"

HOST_DEFINE_TYPE(CollisionSound, "CollisionSound")

void CollisionSound::Describe(host::TypeBuilder<CollisionSound>& t) {
  t.Field("collisionSounds", &CollisionSound::collisionSounds).Field("collisionMask", &CollisionSound::collisionMask);
}

void CollisionSound::Start() {
  source = gameObject().GetComponent<host::AudioSource>();
  if (!source) host::log::Error("CollisionSound on '{}' has no AudioSource on its object: it stays silent", gameObject().name);
}

void CollisionSound::OnCollisionEnter(const host::Collision& collision) {
  if (!collision.collider) return;
  if (!scenery::LayerInMask(collision.collider->gameObject().layer, collisionMask)) return;
  host::AudioSource* s = source.get();
  // Contacts during a playing sound are dropped, not queued, so a burst of touches gives one
  // sound.
  if (!s || s->isPlaying()) return;
  s->pitch = host::Random::Range(0.9f, 1.1f);
  if (collisionSounds.empty()) return;
  // The index is valid because the integer range leaves out its upper bound.
  const int pick = host::Random::Range(0, static_cast<int>(collisionSounds.size()));
  s->PlayOneShot(collisionSounds[static_cast<std::size_t>(pick)]);
}
