#include "game/menu/MuteSounds.h"

#include "engine/core/Runtime.h"
#include "engine/prefs/PrefsStore.h"
#include "game/PlayerSettings.h"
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
  host::Prefs().SetInt(ProgressKeys::kMuted, 1);
  PlayerSettings::ApplyAudio(host::RT());
  ShowButtons(true);
}

void MuteSounds::UnMute() {
  host::Prefs().SetInt(ProgressKeys::kMuted, 0);
  PlayerSettings::ApplyAudio(host::RT());  // back to the player's master volume
  ShowButtons(false);
}

void MuteSounds::ShowButtons(bool muted) {
  // Each button stands for what it does: only the one that changes the current state is offered.
  if (muteButton) muteButton->SetActive(!muted);
  if (unmuteButton) unmuteButton->SetActive(muted);
}
