#pragma once
// LoadingPanel: a full-screen overlay faded in while something loads. While shown its group
// blocks touches, so nothing behind it can be pressed; hidden, touches pass through even while
// it is still fading out.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/CanvasGroup.h"
#include "kit/tweens/TweenAlpha_LX.h"

namespace Tavrel::Lumbrix::UI {

class LoadingPanel : public host::Component {
  HOST_COMPONENT(LoadingPanel)

 public:
  static void Describe(host::TypeBuilder<LoadingPanel>& b);

  host::Ref<TweenAlpha_LX> showTween;
  host::Ref<host::CanvasGroup> canvasGroup;

  void Show();
  void Hide();

  // Takes the alpha tween and the group of its own object as soon as it is created, so it can
  // be shown before it has started.
  void Awake() override;
};

}  // namespace Tavrel::Lumbrix::UI
