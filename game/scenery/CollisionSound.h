#pragma once
// CollisionSound: plays one clip, picked at random from collisionSounds at a pitch in 0.9..1.1,
// when something on one of the layers of collisionMask touches the object and its audio source is
// not already playing. The volume is the source's own. The source is the object's AudioSource,
// which the object must carry (the content checker reports one that does not).

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"

class CollisionSound : public host::Component {
  HOST_COMPONENT(CollisionSound)
 public:
  static void Describe(host::TypeBuilder<CollisionSound>& t);

  // ---- scene ----
  std::vector<host::AssetRef<host::AudioClip>> collisionSounds;
  int collisionMask = 0;  // layer mask: bit i for layer i; layer 31 never matches

  // ---- state ----
  host::Ref<host::AudioSource> source;  // the object's audio source, looked up at start

  void Start() override;
  void OnCollisionEnter(const host::Collision& collision) override;
};
