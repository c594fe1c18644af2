#pragma once
// MuteSounds: the sound switch. When it starts it applies the stored device setting "MUTED";
// its two buttons mute and unmute, store the choice and swap which of them is shown (the mute
// button while sound is on, the unmute button while it is off).

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

class MuteSounds : public host::Component {
  HOST_COMPONENT(MuteSounds)
 public:
  static void Describe(host::TypeBuilder<MuteSounds>& t);

  // ---- scene ----
  host::Ref<host::Object> muteButton;
  host::Ref<host::Object> unmuteButton;

  // Master volume 0, "MUTED" stored as 1, the unmute button shown.
  void Mute();
  // The player's master volume (PlayerSettings), "MUTED" stored as 0, the mute button shown.
  void UnMute();

  void Start() override;

 private:
  void ShowButtons(bool muted);
};
