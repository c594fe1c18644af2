#pragma once
// Toggle: an on/off switch. A click flips isOn when the toggle can be used; `graphic` (the check
// mark) is shown while on and hidden while off (its fade alpha; its authored colour is left
// alone). onValueChanged is raised with the new state whenever isOn changes, except through
// SetIsOnWithoutNotify. In a ToggleGroup, turning one on turns the others off (each raising its
// own event), and when the group does not allow switching off, a click on the one that is on
// leaves it on.

#include "engine/ui/Selectable.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiEvent.h"

namespace host {

class Graphic;
class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
  HOST_COMPONENT(Toggle)

 public:
  static void Describe(TypeBuilder<Toggle>& b);

  Ref<Graphic> graphic;
  UiEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  ToggleGroup* group() const { return group_.get(); }
  // Moves the toggle into a group (or none); an on toggle joining turns the group's others off.
  void SetGroup(ToggleGroup* g);

  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit() override;  // as a click

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowGraphic();

  bool isOn_ = true;
  Ref<ToggleGroup> group_;
};

}  // namespace host
