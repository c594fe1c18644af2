#pragma once
// ButtonTextSlide: slides a button's label (or another target) to a pressed position while the
// button is held and back when it is released, so the face reads as pushed in.

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerEvents.h"

class ButtonTextSlide : public host::Component, public host::IPointerDownHandler, public host::IPointerUpHandler {
  HOST_COMPONENT(ButtonTextSlide)
 public:
  static void Describe(host::TypeBuilder<ButtonTextSlide>& t);

  host::Ref<host::Transform> tweenTarget;  // none: this component's own transform
  host::Vec3 pressedPosition{0.0f};        // local position while pressed
  host::Vec3 originalPosition{0.0f};       // ... when released
  float duration = 0.2f;                   // seconds per move
  bool mStarted = false;
  host::Ref<host::Button> _button;  // on the same object, found at start

  // True when the button goes down, false when it comes up. Ignored while this component is
  // disabled or the button cannot be used.
  void OnPress(bool isPressed);

  // The toolkit reports presses as pointer down and up.
  void OnPointerDown(host::PointerEventData& e) override;
  void OnPointerUp(host::PointerEventData& e) override;

  void Start() override;
  void OnDisable() override;
};
