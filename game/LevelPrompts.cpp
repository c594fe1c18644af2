/*
 * Chooses the coaching step in two passes: the crane's state alone may call for one, and only when
 * it calls for none may last frame's step stay up. Nothing is remembered here, so the caller has
 * to pass the previous result back in.
 */
#include "game/LevelPrompts.h"

HOST_DEFINE_TYPE(LevelPrompts, "LevelPrompts")

host::EnumInfo HostEnumInfo(PromptStep*) {
  // Each number must match its enumerator's position: Release is 3 and SetDown 4, although a lift
  // reaches SetDown first.
  return {{{"LowerOntoLoad", 0}, {"Grab", 1}, {"LiftAndSwing", 2}, {"Release", 3}, {"SetDown", 4}}};
}

void LevelPrompts::Describe(host::TypeBuilder<LevelPrompts>& t) {
  t.Field("steps", &LevelPrompts::steps).Field("keys", &LevelPrompts::keys);
}

const std::string& LevelPrompts::KeyOf(PromptStep step) const {
  static const std::string kNone;
  for (std::size_t i = 0; i < steps.size() && i < keys.size(); ++i)
    if (steps[i] == step) return keys[i];
  return kNone;
}

namespace {

// Whether the line of `step` may stay up in this state once it is showing.
bool Stays(PromptStep step, const PromptState& s) {
  switch (step) {
    case PromptStep::LowerOntoLoad: return !s.holding && !s.grabOffered && (s.hookAboveLoad || s.hookNearLoad);
    case PromptStep::Grab: return !s.holding && s.grabOffered;
    case PromptStep::LiftAndSwing: return s.holding && !s.overZone;
    case PromptStep::SetDown: return s.holding && (s.overZone || s.downOffZone) && !s.downInZone;
    case PromptStep::Release: return s.holding && s.overZone;
  }
  return false;
}

}  // namespace

std::optional<PromptStep> CurrentPrompt(const PromptState& s, std::optional<PromptStep> shown) {
  if (s.levelOver) return std::nullopt;
  std::optional<PromptStep> now;
  if (s.holding) {
    if (s.downInZone) now = PromptStep::Release;
    else if (s.overZone || s.downOffZone) now = PromptStep::SetDown;
    else if (s.liftedClear) now = PromptStep::LiftAndSwing;
  } else {
    if (s.grabOffered) now = PromptStep::Grab;
    else if (s.hookAboveLoad && s.hookDescending) now = PromptStep::LowerOntoLoad;
  }
  // For example, a swinging load dips and liftedClear goes false away from its zone: no step is
  // called for, but Stays keeps LiftAndSwing.
  if (!now && shown && Stays(*shown, s)) now = shown;
  return now;
}
