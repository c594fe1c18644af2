/*
 * Keeps the list of toggles taking part and switches the others off when one goes on. Toggle::Set
 * calls NotifyToggleOn, which calls Set(false) on the others; that does not loop back, since Set
 * tells the group only about turning on.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/ui/Toggle.h"

namespace host {

HOST_DEFINE_TYPE(ToggleGroup, "ToggleGroup")

void ToggleGroup::Describe(TypeBuilder<ToggleGroup>& b) { b.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }

void ToggleGroup::Register(Toggle& t) {
  // Drops references whose toggle is gone; the search below keeps a repeated registration from
  // adding a duplicate.
  std::erase_if(toggles_, [](const Ref<Toggle>& r) { return !r; });
  if (std::find(toggles_.begin(), toggles_.end(), &t) == toggles_.end()) toggles_.emplace_back(&t);
}

void ToggleGroup::Unregister(Toggle& t) {
  std::erase_if(toggles_, [&t](const Ref<Toggle>& r) { return !r || r.get() == &t; });
}

void ToggleGroup::NotifyToggleOn(Toggle& t, bool notify) {
  // Set can run listeners that enable, disable or regroup toggles and so edit toggles_, which
  // would invalidate a loop over it.
  const auto snapshot = toggles_;
  for (const Ref<Toggle>& r : snapshot)
    if (Toggle* other = r.get(); other && other != &t && other->isOn()) other->Set(false, notify);
}

bool ToggleGroup::AnyTogglesOn() const { return ActiveToggle() != nullptr; }

Toggle* ToggleGroup::ActiveToggle() const {
  for (const Ref<Toggle>& r : toggles_)
    if (Toggle* t = r.get(); t && t->isOn()) return t;
  return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  const bool wasAllowed = allowSwitchOff;
  allowSwitchOff = true;
  const auto snapshot = toggles_;
  for (const Ref<Toggle>& r : snapshot)
    if (Toggle* t = r.get()) t->Set(false, notify);
  allowSwitchOff = wasAllowed;
}

}  // namespace host
