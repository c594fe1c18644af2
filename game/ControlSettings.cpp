/*
 * Builds one settings record from the prefs store, the binding table and the runtime's input, and
 * turns such a record back into input bindings. While an override is set, Current hands it out,
 * and Stored still describes the player's own settings. The key ramp is read from the input rather
 * than from the store, so Override saves it when the first override comes in and puts it back when
 * the override ends.
 */
#include "game/ControlSettings.h"

#include <vector>

#include "engine/core/Runtime.h"
#include "engine/prefs/PrefsStore.h"
#include "game/CraneController.h"
#include "game/ProgressKeys.h"
#include "game/SwayCoach.h"

namespace {
std::optional<ControlSettings> gOverride;
float gPlayerRamp = host::AxisControlSettings{}.rampSeconds;  // the input's ramp before the override
}  // namespace

ControlSettings ControlSettings::Stored() {
  ControlSettings s;
  s.softLanding = host::Prefs().GetInt(CraneController::kSoftLandingKey, 1) != 0;
  s.swayAssist = host::Prefs().GetInt(ProgressKeys::kSwayAssist, static_cast<int>(SwayAssist::kDefaultMode));
  // Only the exact value 1 reverses the hoist, whereas any non-zero value turns soft landing on.
  s.reverseHoist = host::Prefs().GetInt(ProgressKeys::kReverseHoist, 0) == 1;
  s.fineFactor = static_cast<float>(PlayerSettings::FineFactorPercent()) / 100.0f;
  if (host::Runtime* rt = host::Runtime::Current())
    // While a replay's settings are in force the input holds its ramp, not the player's.
    s.rampSeconds = gOverride ? gPlayerRamp : rt->input().axisControl().rampSeconds;
  const PlayerSettings::ControlTable& table = PlayerSettings::Controls();
  for (const PlayerSettings::ControlAction& a : table.actions) {
    s.keys[a.name] = PlayerSettings::KeysOf(a);
    if (a.hasPad) s.pads[a.name] = PlayerSettings::PadOf(a);
  }
  for (const PlayerSettings::ControlAxis& x : table.axes) s.axes[x.axis] = PlayerSettings::AxisOf(x.axis);
  return s;
}

ControlSettings ControlSettings::Current() { return gOverride ? *gOverride : Stored(); }

bool ControlSettings::overridden() { return gOverride.has_value(); }

void ControlSettings::Override(std::optional<ControlSettings> settings) {
  if (!gOverride && !settings) return;
  host::Runtime* rt = host::Runtime::Current();
  // Saved only when no override is in force yet: a second override set over the first would
  // otherwise record the first one's ramp as the player's.
  if (rt && !gOverride) gPlayerRamp = rt->input().axisControl().rampSeconds;
  const bool ending = !settings;
  gOverride = std::move(settings);
  if (!rt) return;
  if (ending) {
    host::AxisControlSettings control = rt->input().axisControl();
    // The ramp goes back before Current() runs below: with the override gone, Stored() reads it
    // from the input and would pick up the replay's value.
    control.rampSeconds = gPlayerRamp;
    rt->input().SetAxisControl(control);
  }
  Current().InstallIn(rt->input());
}

void ControlSettings::InstallIn(host::InputState& input) const {
  using PlayerSettings::Slots;
  const PlayerSettings::ControlTable& table = PlayerSettings::Controls();
  const auto keysOf = [this](const PlayerSettings::ControlAction& a) {
    const auto it = keys.find(a.name);
    return it == keys.end() ? a.defaults : it->second;
  };
  std::vector<host::InputAction> actions;
  std::vector<host::KeyAxisBinding> keyAxes;
  std::vector<host::Key> fine;
  for (const PlayerSettings::ControlAction& a : table.actions) {
    const Slots slots = keysOf(a);
    host::InputAction action{a.name, std::vector<host::Key>(slots.begin(), slots.end()), a.help, a.padHelp};
    if (a.hasPad) {
      const auto pad = pads.find(a.name);
      action.keys.push_back(pad == pads.end() ? a.pad : pad->second);
    }
    action.keys.insert(action.keys.end(), a.fixed.begin(), a.fixed.end());
    // The pad button and the fixed keys are already in action.keys, so they become fine keys too;
    // empty slots (Count) are left out.
    if (a.fine)
      for (host::Key k : action.keys)
        if (k != host::Key::Count) fine.push_back(k);
    actions.push_back(std::move(action));
  }
  // Each axis gets one binding per slot, pairing the slot's keys of its two actions.
  for (const PlayerSettings::ControlAxis& x : table.axes)
    for (std::size_t slot = 0; slot < PlayerSettings::kSlots; ++slot) {
      // Both sides start as Key::Count, and a side that no action of this axis drives stays that
      // way.
      host::KeyAxisBinding b{x.axis, host::Key::Count, host::Key::Count, true};
      for (const PlayerSettings::ControlAction& a : table.actions)
        if (a.axis == x.axis) (a.sense < 0 ? b.minus : b.plus) = keysOf(a)[slot];
      keyAxes.push_back(b);
    }
  input.SetActions(std::move(actions));
  input.SetKeyAxes(std::move(keyAxes));
  input.SetFineKeys(std::move(fine));
  for (const PlayerSettings::ControlAxis& x : table.axes) {
    const auto it = axes.find(x.axis);
    const PlayerSettings::AxisSetting s = it == axes.end() ? PlayerSettings::AxisSetting{} : it->second;
    // A sensitivity of 150 percent is installed as a factor of 1.5.
    input.SetAxisTuning(x.axis, {static_cast<float>(s.sensitivityPercent) / 100.0f, s.invert});
  }
  input.SetAxisControl({rampSeconds, fineFactor});
}
