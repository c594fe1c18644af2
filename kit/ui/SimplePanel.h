#pragma once
// SimplePanel: shows and hides a piece of UI by playing its tween forward (show) or in reverse
// (hide). `showing` is the panel's logical state, set outright by Show and Hide whatever point
// the tween has reached; other components read it to know whether the panel is up.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "kit/tweens/UITweener_LX.h"

namespace Tavrel::Lumbrix::UI {

class SimplePanel : public host::Component {
  HOST_COMPONENT(SimplePanel)

 public:
  static void Describe(host::TypeBuilder<SimplePanel>& b);

  host::Ref<UITweener_LX> showTween;  // none: the first kit tween on the same object
  bool showing = false;

  // Takes the first kit tween on the same object when showTween is not set.
  void SetTween();
  // Each plays the tween from where it stands. A panel without a tween changes its state only
  // (with a warning), so readers of `showing` still see what was asked.
  void Show();
  void Hide();
  // Turns the state around; the tween reverses (or goes forward from its start) from the next frame.
  void Toggle();

  void Start() override { SetTween(); }

 private:
  // The tween, or none after a warning naming the panel.
  UITweener_LX* Tween();
};

}  // namespace Tavrel::Lumbrix::UI
