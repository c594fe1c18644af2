#pragma once
// ToggleGroup: at most one of its toggles is on. Toggles join it through their `group` field
// (from content) or Toggle::SetGroup; only toggles that are active and enabled take part.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"

namespace host {

class Toggle;

class ToggleGroup : public Component {
  HOST_COMPONENT(ToggleGroup)

 public:
  static void Describe(TypeBuilder<ToggleGroup>& b);

  bool allowSwitchOff = false;

  bool AnyTogglesOn() const;
  // The first toggle that is on, or none.
  Toggle* ActiveToggle() const;
  void SetAllTogglesOff(bool notify = true);
  const std::vector<Ref<Toggle>>& toggles() const { return toggles_; }

 private:
  friend class Toggle;
  void Register(Toggle& t);
  void Unregister(Toggle& t);
  // t has just been turned on: every other toggle goes off.
  void NotifyToggleOn(Toggle& t, bool notify);

  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace host
