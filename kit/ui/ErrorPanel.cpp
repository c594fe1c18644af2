/*
 * Shows and hides an error overlay by pairing an alpha tween with a canvas group's touch blocking.
 * Start prefers the object's own tween and group over those set in content. Show and Hide skip
 * whichever part is absent, so a panel without a tween still blocks and releases touches.
 */
#include "kit/ui/ErrorPanel.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace Tavrel::Lumbrix::UI {

HOST_DEFINE_TYPE(ErrorPanel, "ErrorPanel")

void ErrorPanel::Describe(host::TypeBuilder<ErrorPanel>& b) {
  b.Field("showTween", &ErrorPanel::showTween)
      .Field("canvasGroup", &ErrorPanel::canvasGroup)
      .Field("errorLabel", &ErrorPanel::errorLabel)
      .Message("Hide", &ErrorPanel::Hide);
}

void ErrorPanel::Start() {
  if (auto* tween = gameObject().GetComponent<TweenAlpha_LX>()) showTween = tween;
  if (auto* group = gameObject().GetComponent<host::CanvasGroup>()) canvasGroup = group;
}

void ErrorPanel::Show(const std::string& errorMessage) {
  if (errorLabel) errorLabel->text = errorMessage;
  if (!showTween || !canvasGroup)
    host::log::Warning("ErrorPanel on '{}' has no alpha tween or canvas group yet (it takes them when it starts)",
                       gameObject().name);
  // Blocking starts with the fade, not after it, so touches are caught while the panel is still
  // faint.
  if (canvasGroup) canvasGroup->blocksRaycasts = true;
  if (showTween) showTween->PlayForward();
}

void ErrorPanel::Hide() {
  // Touches are released at once, while the fade out still runs.
  if (canvasGroup) canvasGroup->blocksRaycasts = false;
  if (showTween) showTween->PlayReverse();
}

}  // namespace Tavrel::Lumbrix::UI
