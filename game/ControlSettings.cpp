#include "game/ControlSettings.h"

#include "engine/core/Runtime.h"
#include "engine/prefs/PrefsStore.h"
#include "game/CraneController.h"
#include "game/ProgressKeys.h"
#include "game/SwayCoach.h"

namespace {
std::optional<ControlSettings> gOverride;
host::AxisControlSettings gPlayerKeys;  // the input's key settings before the override
}  // namespace

ControlSettings ControlSettings::Stored() {
  ControlSettings s;
  s.softLanding = host::Prefs().GetInt(CraneController::kSoftLandingKey, 1) != 0;
  s.swayAssist = host::Prefs().GetInt(ProgressKeys::kSwayAssist, static_cast<int>(SwayAssist::kDefaultMode));
  s.reverseHoist = host::Prefs().GetInt(ProgressKeys::kReverseHoist, 0) == 1;
  if (host::Runtime* rt = host::Runtime::Current()) {
    // While a replay's settings are in force the input holds them, not the player's.
    const host::AxisControlSettings& keys = gOverride ? gPlayerKeys : rt->input().axisControl();
    s.fineFactor = keys.fineFactor;
    s.rampSeconds = keys.rampSeconds;
  }
  return s;
}

ControlSettings ControlSettings::Current() { return gOverride ? *gOverride : Stored(); }

bool ControlSettings::overridden() { return gOverride.has_value(); }

void ControlSettings::Override(std::optional<ControlSettings> settings) {
  if (!gOverride && !settings) return;
  host::Runtime* rt = host::Runtime::Current();
  if (rt && !gOverride) gPlayerKeys = rt->input().axisControl();
  gOverride = std::move(settings);
  if (!rt) return;
  if (!gOverride) {
    rt->input().SetAxisControl(gPlayerKeys);
    return;
  }
  host::AxisControlSettings keys = gPlayerKeys;
  keys.fineFactor = gOverride->fineFactor;
  keys.rampSeconds = gOverride->rampSeconds;
  rt->input().SetAxisControl(keys);
}
