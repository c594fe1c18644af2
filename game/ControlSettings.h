#pragma once
// ControlSettings: the player's settings that change what the controls do to the crane, as one
// record. The crane and the sway assist read them when a level starts: the stored ones, or, while
// a replay is watched, the ones it was recorded with (which are never stored).

#include <optional>

struct ControlSettings {
  bool softLanding = true;    // the hoist slows by itself over the last metres (CraneController)
  int swayAssist = 1;         // SwayAssist::Mode: 0 off, 1 coach, 2 auto
  bool reverseHoist = false;  // the hoist's sense is reversed
  float fineFactor = 0.25f;   // share of full speed under fine control
  float rampSeconds = 0.4f;   // a key's drive from rest to full

  // From the store, and the runtime's input for the two key settings.
  static ControlSettings Stored();
  // The override while one is set, else Stored().
  static ControlSettings Current();
  // Set while a replay is watched; none again afterwards. Also sets the runtime's input.
  static void Override(std::optional<ControlSettings> settings);
  static bool overridden();

  bool operator==(const ControlSettings&) const = default;
};
