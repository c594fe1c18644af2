#pragma once
// UITweener_LX: the base of the kit's tweens, on the host's tween core (engine/anim/TweenCore.h:
// timing, easing, styles, the finish), which its derived tweens apply to one property.
//
// Its clock runs by frames: the first update after an enable (or after ResetToBeginning) fixes
// the start time, the factor moves `delay` seconds after it, and each update from then on adds
// the frame's time × amountPerDelta to the factor. Playing updates at once, so Play moves the
// factor by the frame's time too.
//
// Styles: Once finishes when the factor leaves 0..1 (or at any update for duration 0): it
// clamps, samples as finished, disables itself and sends `callWhenFinished` to the components of
// `eventReceiver` with itself as the argument. Loop wraps past 1 back towards 0 (a reverse loop
// is not wrapped: it rests at 0). PingPong turns back at each end.

#include "engine/anim/TweenCore.h"
#include "kit/tweens/AnimationOrTween_LX.h"

namespace Tavrel::Lumbrix {

class UITweener_LX : public host::TweenCore {
  HOST_COMPONENT(UITweener_LX)

 public:
  static void Describe(host::TypeBuilder<UITweener_LX>& b);
  ~UITweener_LX() override = 0;  // abstract: derived tweens apply the factor

  // The curve every tween starts with: it maps each value in 0..1 to itself.
  static host::AnimationCurve DefaultCurve() { return IdentityCurve(); }

  // The tween whose finish is being announced; none outside an announcement.
  static inline UITweener_LX* current = nullptr;

  AnimationOrTween_LX::Direction direction();

  // The editor's reset: a tween not yet started takes the property's current value at both ends.
  void Reset();

  // The first T of group 0 on go (a new one when there is none), reset to play forward from the
  // start over duration seconds, style Once, the default curve, no finish receiver, and enabled.
  // method, delay, ignoreTimeScale, steeperCurves and tweenGroup keep their values. None when
  // no tween could be added.
  template <class T>
  static T* Begin(host::Object& go, float duration);

 protected:
  UITweener_LX() : TweenCore(kRules) {}
  void AnnounceFinish() override;

 private:
  static constexpr Rules kRules{.exactClock = false, .playMoves = true, .reverseLoopWraps = false, .endOnReaching = false};
};

template <class T>
T* UITweener_LX::Begin(host::Object& go, float newDuration) {
  T* tween = ForNewPass<T>(go, newDuration);
  if (tween) tween->SetEnabled(true);
  return tween;
}

// Registers the kit's concrete tweens by their own names ("TweenAlpha_LX", "TweenPosition_LX",
// "TweenScale_LX") so content can create them. Idempotent.
void RegisterKitTweenTypes();

}  // namespace Tavrel::Lumbrix
