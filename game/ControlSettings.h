#pragma once
// ControlSettings: the player's settings that change what the controls do to the crane, as one
// record. The crane and the sway assist read them when a level starts, and the input holds their
// bindings: the stored ones, or, while a replay is watched, the ones it was recorded with (which
// are never stored).

#include <map>
#include <optional>
#include <string>

#include "engine/input/Input.h"
#include "game/PlayerSettings.h"

struct ControlSettings {
  bool softLanding = true;    // the hoist slows by itself over the last metres (CraneController)
  int swayAssist = 1;         // SwayAssist::Mode: 0 off, 1 coach, 2 auto
  bool reverseHoist = false;  // the hoist's sense is reversed
  float fineFactor = 0.25f;   // share of full speed under fine control
  float rampSeconds = 0.4f;   // a key's drive from rest to full
  // Each action's two key slots by action name (an action not named keeps its table's defaults),
  // and each axis's inversion and sensitivity (an axis not named: as shipped).
  std::map<std::string, PlayerSettings::Slots> keys;
  std::map<std::string, host::Key> pads;  // the pad button of each action with a pad slot (Count: none)
  std::map<std::string, PlayerSettings::AxisSetting> axes;

  // From the store (every action's keys and every axis of the binding table), and the runtime's
  // input for the key ramp.
  static ControlSettings Stored();
  // The override while one is set, else Stored().
  static ControlSettings Current();
  // Set while a replay is watched; none again afterwards. Installs the settings in force in the
  // runtime's input either way.
  static void Override(std::optional<ControlSettings> settings);
  static bool overridden();

  // The binding table on these keys, the axes' tuning, the fine factor and the ramp, into input.
  void InstallIn(host::InputState& input) const;

  bool operator==(const ControlSettings&) const = default;
};
