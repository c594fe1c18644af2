#pragma once
// AudioListener: the ears of the scene, normally on the active camera. The first active and
// enabled listener (in the order they were created) hears; with none, the listener stands at the
// world origin facing +Z. The master volume is the listener's `volume`.

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"

namespace host {

class AudioSystem;

class AudioListener : public Component {
  HOST_COMPONENT(AudioListener)

 public:
  // Master volume of everything heard, 0..1 (the mute button sets 0 and 1). It belongs to the
  // current runtime's AudioSystem, so every new runtime starts at 1.
  static float volume();
  static void SetVolume(float v);

  void Awake() override;
  void OnDestroy() override;

 private:
  AudioSystem* system_ = nullptr;
};

}  // namespace host
