/*
 * Runs a button's touch state, its initials label and its appear and disappear animations. The
 * references may be unset: each is checked before use, and a missing label or animator costs a
 * warning while the rest of the call still runs. Both animation methods read `visible` before they
 * overwrite it, then set touch as their last step.
 */
#include "kit/ui/LumbrixButton.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/anim/Animator.h"
#include "kit/CurrentLudrin.h"

namespace Tavrel::Lumbrix::UI {

HOST_DEFINE_TYPE(LumbrixButton, "LumbrixButton")

void LumbrixButton::Describe(host::TypeBuilder<LumbrixButton>& b) {
  b.Field("_button", &LumbrixButton::_button)
      .Field("_buttonImage", &LumbrixButton::_buttonImage)
      .Field("_initialsText", &LumbrixButton::_initialsText)
      .Field("_initialsTween", &LumbrixButton::_initialsTween)
      .Field("visible", &LumbrixButton::visible)
      .Message("ShowPlayerInitials", &LumbrixButton::ShowPlayerInitials)
      .Message("ShowInitials", &LumbrixButton::ShowInitials)
      .Message("HideInitials", &LumbrixButton::HideInitials)
      .Message("PlayAppearAnimation", &LumbrixButton::PlayAppearAnimation)
      .Message("PlayDisappearAnimation", &LumbrixButton::PlayDisappearAnimation);
}

void LumbrixButton::SetTouchable(bool touchable) {
  if (_button) _button->interactable = touchable;
  if (_buttonImage) _buttonImage->raycastTarget = touchable;
}

void LumbrixButton::SetInitialsText(const std::string& initials) {
  if (_initialsText) _initialsText->text = initials;
  else host::log::Warning("LumbrixButton on '{}' has no initials label", gameObject().name);
}

void LumbrixButton::ShowPlayerInitials() {
  // The label is filled before the fade starts, so the previous text is not what fades in.
  SetInitialsText(CurrentLudrin::GetInitials());
  ShowInitials();
}

void LumbrixButton::ShowInitials() {
  if (_initialsTween) _initialsTween->PlayForward();
}

void LumbrixButton::HideInitials() {
  if (_initialsTween) _initialsTween->PlayReverse();
}

void LumbrixButton::PlayState(const char* state) {
  if (auto* animator = gameObject().GetComponent<host::Animator>()) animator->Play(state);
  else host::log::Warning("LumbrixButton on '{}' has no animator to play \"{}\"", gameObject().name, state);
}

void LumbrixButton::PlayAppearAnimation() {
  // After two calls in a row the state has played once, since the second finds `visible` already
  // true.
  if (!visible) PlayState(kAppearState);
  visible = true;
  SetTouchable(true);
}

void LumbrixButton::PlayDisappearAnimation() {
  if (visible) {
    PlayState(kDisappearState);
    // The initials fade out with the button, but PlayAppearAnimation does not bring them back;
    // that takes ShowInitials or ShowPlayerInitials.
    if (_initialsTween) _initialsTween->PlayReverse();
  }
  visible = false;
  SetTouchable(false);
}

}  // namespace Tavrel::Lumbrix::UI
