/*
 * Switches an overlay between dark and clear through one routine, so both directions change the
 * same things. The tween carries the fade on over time, while the touch flags change within the
 * call.
 */
#include "kit/ui/OverlayFadeController.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace Tavrel::Lumbrix::UI {

HOST_DEFINE_TYPE(OverlayFadeController, "OverlayFadeController")

void OverlayFadeController::Describe(host::TypeBuilder<OverlayFadeController>& b) {
  b.Field("fadeTween", &OverlayFadeController::fadeTween)
      .Field("canvasGroup", &OverlayFadeController::canvasGroup)
      .Field("darkImage", &OverlayFadeController::darkImage)
      .Message("Darken", &OverlayFadeController::Darken)
      .Message("Undarken", &OverlayFadeController::Undarken);
}

void OverlayFadeController::Darken() { Set(true); }
void OverlayFadeController::Undarken() { Set(false); }

void OverlayFadeController::Set(bool dark) {
  // One warning covers whichever reference is missing, and there is no early return: without the
  // tween, touches are still blocked or released.
  if (!fadeTween || !canvasGroup || !darkImage)
    host::log::Warning("OverlayFadeController on '{}' lacks its fade tween, canvas group or dark image",
                       gameObject().name);
  if (fadeTween) fadeTween->Play(dark);
  if (canvasGroup) {
    canvasGroup->blocksRaycasts = dark;
    canvasGroup->interactable = dark;
  }
  if (darkImage) darkImage->raycastTarget = dark;
}

}  // namespace Tavrel::Lumbrix::UI
