/*
 * Fades a loading overlay in and out while switching its touch blocking. Awake settles which tween
 * and group are used, and Show and Hide then act on each one separately, so a missing part costs a
 * warning but does not stop the other.
 */
#include "kit/ui/LoadingPanel.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace Tavrel::Lumbrix::UI {

HOST_DEFINE_TYPE(LoadingPanel, "LoadingPanel")

void LoadingPanel::Describe(host::TypeBuilder<LoadingPanel>& b) {
  b.Field("showTween", &LoadingPanel::showTween)
      .Field("canvasGroup", &LoadingPanel::canvasGroup)
      .Message("Show", &LoadingPanel::Show)
      .Message("Hide", &LoadingPanel::Hide);
}

void LoadingPanel::Awake() {
  // The object's own parts win; a reference set in content stays when the object has none.
  if (auto* tween = gameObject().GetComponent<TweenAlpha_LX>()) showTween = tween;
  if (auto* group = gameObject().GetComponent<host::CanvasGroup>()) canvasGroup = group;
}

void LoadingPanel::Show() {
  if (!showTween || !canvasGroup)
    host::log::Warning("LoadingPanel on '{}' lacks its alpha tween or canvas group", gameObject().name);
  // Set before the fade begins, so touches are already blocked while the panel is nearly
  // transparent.
  if (canvasGroup) canvasGroup->blocksRaycasts = true;
  if (showTween) showTween->PlayForward();
}

void LoadingPanel::Hide() {
  if (!showTween || !canvasGroup)
    host::log::Warning("LoadingPanel on '{}' lacks its alpha tween or canvas group", gameObject().name);
  // Cleared as the fade out starts, so what lies beneath can be used before the panel has
  // vanished.
  if (canvasGroup) canvasGroup->blocksRaycasts = false;
  if (showTween) showTween->PlayReverse();
}

}  // namespace Tavrel::Lumbrix::UI
