/*
 * Puts a tween at the start of a chosen direction and leaves it playing or disabled. The direction
 * is set before the reset because ResetToBeginning uses it to tell which end is the start.
 * Swapping the two calls could rewind to the wrong end.
 */
#include "kit/tweens/TweenExtensions.h"

namespace Tavrel::Lumbrix {

void TweenExtensions::Pause(UITweener_LX& t) { t.SetEnabled(false); }

void TweenExtensions::PlayForward_FromBeginning(UITweener_LX& t) {
  t.SetForward();
  t.ResetToBeginning();
  t.PlayForward();
}

void TweenExtensions::PauseForward_FromBeginning(UITweener_LX& t) {
  t.SetForward();
  t.ResetToBeginning();
  t.SetEnabled(false);
}

void TweenExtensions::PlayReverse_FromBeginning(UITweener_LX& t) {
  t.SetReverse();
  t.ResetToBeginning();
  t.PlayReverse();
}

void TweenExtensions::PauseReverse_FromBeginning(UITweener_LX& t) {
  t.SetReverse();
  t.ResetToBeginning();
  t.SetEnabled(false);
}

}  // namespace Tavrel::Lumbrix
