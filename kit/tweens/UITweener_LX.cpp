/*
 * Supplies what the kit's tweens share on top of the host's tween core: the direction, the editor
 * reset and the finish announcement.
 */
#include "kit/tweens/UITweener_LX.h"

namespace Tavrel::Lumbrix {

HOST_DEFINE_TYPE(UITweener_LX, "UITweener_LX")

void UITweener_LX::Describe(host::TypeBuilder<UITweener_LX>& b) {
  b.Base<host::TweenCore>().Message("Play", &UITweener_LX::PlayForward);
}

UITweener_LX::~UITweener_LX() = default;

AnimationOrTween_LX::Direction UITweener_LX::direction() {
  // A step of exactly 0 counts as Forward.
  return amountPerDelta() < 0.0f ? AnimationOrTween_LX::Direction::Reverse : AnimationOrTween_LX::Direction::Forward;
}

void UITweener_LX::Reset() {
  // Once started, a tween keeps its authored ends.
  if (started()) return;
  SetStartToCurrentValue();
  SetEndToCurrentValue();
}

void UITweener_LX::AnnounceFinish() { Announce(current, this, [] {}); }

}  // namespace Tavrel::Lumbrix
