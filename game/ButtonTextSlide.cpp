/*
 * Pointer down and pointer up both go through OnPress, which begins a position tween on the target
 * towards pressedPosition or originalPosition. Start fills in the button and a default target, and
 * OnPress calls it early if needed.
 */
#include "game/ButtonTextSlide.h"

#include "engine/core/Object.h"
#include "engine/anim/TweenPosition.h"
#include "engine/anim/TweenScale.h"

HOST_DEFINE_TYPE(ButtonTextSlide, "ButtonTextSlide")

void ButtonTextSlide::Describe(host::TypeBuilder<ButtonTextSlide>& t) {
  t.Field("tweenTarget", &ButtonTextSlide::tweenTarget)
      .Field("pressedPosition", &ButtonTextSlide::pressedPosition)
      .Field("originalPosition", &ButtonTextSlide::originalPosition)
      .Field("duration", &ButtonTextSlide::duration);
}

void ButtonTextSlide::Start() {
  // Looked up before the mStarted test, so a repeated Start refreshes the button but keeps the
  // target already chosen.
  _button = gameObject().GetComponent<host::Button>();
  if (mStarted) return;
  mStarted = true;
  if (!tweenTarget) tweenTarget = &transform();
}

void ButtonTextSlide::OnPress(bool isPressed) {
  if (!isActiveAndEnabled()) return;
  // A press can arrive before the regular Start; without this the default target would still be
  // unset.
  if (!mStarted) Start();
  if (_button && !_button->IsInteractable()) return;
  if (!tweenTarget) return;
  host::TweenPosition* move =
      host::TweenPosition::Begin(tweenTarget->gameObject(), duration, isPressed ? pressedPosition : originalPosition);
  if (move) move->method = host::Tween::Method::EaseInOut;
}

void ButtonTextSlide::OnPointerDown(host::PointerEventData& /*e*/) { OnPress(true); }
void ButtonTextSlide::OnPointerUp(host::PointerEventData& /*e*/) { OnPress(false); }

void ButtonTextSlide::OnDisable() {
  if (!mStarted || !tweenTarget) return;
  if (auto* scale = tweenTarget->gameObject().GetComponent<host::TweenScale>()) scale->SetEnabled(false);
}
