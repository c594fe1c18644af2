/*
 * Moves a panel between shown and hidden, keeping the `showing` flag apart from the tween that
 * animates it. Each request fetches the tween first, then changes the flag, then plays.
 */
#include "kit/ui/SimplePanel.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace Tavrel::Lumbrix::UI {

HOST_DEFINE_TYPE(SimplePanel, "SimplePanel")

void SimplePanel::Describe(host::TypeBuilder<SimplePanel>& b) {
  b.Field("showTween", &SimplePanel::showTween)
      .Field("showing", &SimplePanel::showing)
      .Message("Show", &SimplePanel::Show)
      .Message("Hide", &SimplePanel::Hide)
      .Message("Toggle", &SimplePanel::Toggle);
}

void SimplePanel::SetTween() {
  if (!showTween) showTween = gameObject().GetComponent<UITweener_LX>();
}

UITweener_LX* SimplePanel::Tween() {
  // Looked up here as well as in Start, so a request made before Start, or after a tween was added
  // later, still finds it.
  SetTween();
  if (!showTween) host::log::Warning("SimplePanel on '{}' has no tween to play; only its state changes", gameObject().name);
  return showTween.get();
}

void SimplePanel::Show() {
  UITweener_LX* tween = Tween();
  showing = true;
  if (tween) tween->PlayForward();
}

void SimplePanel::Hide() {
  UITweener_LX* tween = Tween();
  showing = false;
  if (tween) tween->PlayReverse();
}

void SimplePanel::Toggle() {
  UITweener_LX* tween = Tween();
  showing = !showing;
  if (tween) tween->Toggle();
}

}  // namespace Tavrel::Lumbrix::UI
