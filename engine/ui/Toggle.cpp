/*
 * Keeps an on/off state in step with the fade of a check mark and with a group that allows one
 * toggle on. Code changes the state through Set, which stores it, fades the mark, lets the group
 * switch the others off and raises its own event last. Membership follows enabling: OnEnable
 * registers and OnDisable unregisters.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace host {

HOST_DEFINE_TYPE(Toggle, "Toggle")

void Toggle::Describe(TypeBuilder<Toggle>& b) {
  b.Base<Selectable>()
      .Field("isOn", &Toggle::isOn_)
      .Field("graphic", &Toggle::graphic)
      .Field("group", &Toggle::group_)
      .Field("onValueChanged", &Toggle::onValueChanged);
}

void Toggle::SetIsOn(bool on) { Set(on, true); }

void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  // Stored before the group is told, so listeners of the toggles going off already see this one
  // on.
  isOn_ = on;
  ShowGraphic();
  if (on)
    if (ToggleGroup* g = group_.get(); g && isActiveAndEnabled()) g->NotifyToggleOn(*this, notify);
  if (notify) onValueChanged.InvokeFrom(this, isOn_);
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic.get()) g->SetFadeAlpha(isOn_ ? 1.0f : 0.0f);
}

void Toggle::SetGroup(ToggleGroup* g) {
  if (ToggleGroup* old = group_.get()) old->Unregister(*this);
  group_ = Ref<ToggleGroup>(g);
  // An inactive toggle only remembers the group; OnEnable registers it later.
  if (g && isActiveAndEnabled()) {
    g->Register(*this);
    if (isOn_) g->NotifyToggleOn(*this, true);
  }
}

void Toggle::OnPointerClick(PointerEventData&) { OnSubmit(); }

void Toggle::OnSubmit() {
  if (!IsInteractable()) return;
  if (isOn_) {
    ToggleGroup* g = group_.get();
    if (g && !g->allowSwitchOff) return;  // the group keeps one on
  }
  SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* g = group_.get()) {
    g->Register(*this);
    // Becoming active is not a player's change, so the others go off without events.
    if (isOn_) g->NotifyToggleOn(*this, false);
  }
  ShowGraphic();
}

void Toggle::OnDisable() {
  if (ToggleGroup* g = group_.get()) g->Unregister(*this);
  Selectable::OnDisable();
}

}  // namespace host
