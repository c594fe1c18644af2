#pragma once
// TweenExtensions: one-call ways to put a tween at the start of a direction, then play it or
// leave it paused there. The value shows the start at once: `from` going forward, `to` in reverse.

#include "kit/tweens/UITweener_LX.h"

namespace Tavrel::Lumbrix {

class TweenExtensions {
 public:
  TweenExtensions() = delete;

  // Disables the tween where it is.
  static void Pause(UITweener_LX& t);
  static void PlayForward_FromBeginning(UITweener_LX& t);
  static void PauseForward_FromBeginning(UITweener_LX& t);
  static void PlayReverse_FromBeginning(UITweener_LX& t);
  static void PauseReverse_FromBeginning(UITweener_LX& t);
};

}  // namespace Tavrel::Lumbrix
