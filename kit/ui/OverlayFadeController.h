#pragma once
// OverlayFadeController: darkens the screen under a kit window. Darkened, the overlay takes
// every touch (its group blocks and is interactable, its dark image is a touch target); cleared,
// touches pass through at once, even while it is still fading out.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "kit/tweens/TweenAlpha_LX.h"

namespace Tavrel::Lumbrix::UI {

class OverlayFadeController : public host::Component {
  HOST_COMPONENT(OverlayFadeController)

 public:
  static void Describe(host::TypeBuilder<OverlayFadeController>& b);

  host::Ref<TweenAlpha_LX> fadeTween;
  host::Ref<host::CanvasGroup> canvasGroup;
  host::Ref<host::Image> darkImage;

  void Darken();
  void Undarken();

 private:
  void Set(bool dark);
};

}  // namespace Tavrel::Lumbrix::UI
