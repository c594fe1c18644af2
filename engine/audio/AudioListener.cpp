/*
 * Registers listeners with the runtime's AudioSystem and forwards the master volume to it.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"

namespace host {

HOST_DEFINE_TYPE(AudioListener, "AudioListener")

float AudioListener::volume() { return RT().Service<AudioSystem>().masterVolume(); }

void AudioListener::SetVolume(float v) { RT().Service<AudioSystem>().SetMasterVolume(v); }

void AudioListener::Awake() {
  system_ = &RT().Service<AudioSystem>();
  system_->Register(*this);
}

void AudioListener::OnDestroy() {
  // Uses the system stored by Awake; if Awake never ran, there is nothing to unregister.
  if (system_) system_->Unregister(*this);
  system_ = nullptr;
}

}  // namespace host
