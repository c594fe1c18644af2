#pragma once
// HoldTimerUI: a small radial fill that floats over a point of the level and shows how long a
// load has rested in its zone. The zones claim one each; it pops in with its scale tween and out
// when hidden or when the fill runs full or empty.

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Image.h"
#include "engine/anim/TweenScale.h"

class HoldTimerUI : public host::Component {
  HOST_COMPONENT(HoldTimerUI)
 public:
  static void Describe(host::TypeBuilder<HoldTimerUI>& t);

  // ---- scene ----
  host::Ref<host::Image> timerImage;  // filled image
  host::Ref<host::TweenScale> scaleTween;
  // ---- state ----
  host::Vec3 worldPos{0.0f};  // the world point followed
  bool showing = false;

  // Follows worldPos; pops in unless already shown (then only the point moves).
  void Show(host::Vec3 worldPos);
  void Hide();
  // Fill amount 0..1; full or empty hides the widget.
  void SetFill(float value);

  void Update() override;
};
