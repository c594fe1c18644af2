#include "game/menu/MuteSounds.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefsStore.h"
#include "game/ProgressKeys.h"

HOST_DEFINE_TYPE(MuteSounds, "MuteSounds")

void MuteSounds::Describe(host::TypeBuilder<MuteSounds>& t) {
  t.Field("muteButton", &MuteSounds::muteButton)
      .Field("unmuteButton", &MuteSounds::unmuteButton)
      .Message("Mute", &MuteSounds::Mute)
      .Message("UnMute", &MuteSounds::UnMute);
}

void MuteSounds::Start() {
  if (host::Prefs().GetInt(ProgressKeys::kMuted, 0) == 1) Mute();
  else UnMute();
}

void MuteSounds::Mute() {
  host::RT().Service<host::AudioSystem>().SetMasterVolume(0.0f);
  host::Prefs().SetInt(ProgressKeys::kMuted, 1);
  ShowButtons(true);
}

void MuteSounds::UnMute() {
  host::RT().Service<host::AudioSystem>().SetMasterVolume(1.0f);
  host::Prefs().SetInt(ProgressKeys::kMuted, 0);
  ShowButtons(false);
}

void MuteSounds::ShowButtons(bool muted) {
  // Each button stands for what it does: only the one that changes the current state is offered.
  if (muteButton) muteButton->SetActive(!muted);
  if (unmuteButton) unmuteButton->SetActive(muted);
}
