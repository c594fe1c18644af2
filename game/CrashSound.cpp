/*
 * Sets volume and pitch on the caller's source, where they stay after the call, then plays one
 * clip over it.
 */
#include "game/CrashSound.h"

#include "engine/core/Random.h"

void PlayCrashSound(host::AudioSource* source, float volume, const std::vector<host::AssetRef<host::AudioClip>>& clips) {
  if (!source) return;
  source->volume = volume;
  source->pitch = host::Random::Range(0.9f, 1.1f);
  if (clips.empty()) return;
  // Relies on the integer Range leaving out its upper bound: three clips give 0, 1 or 2.
  const int pick = host::Random::Range(0, static_cast<int>(clips.size()));
  source->PlayOneShot(clips[static_cast<std::size_t>(pick)]);
}
