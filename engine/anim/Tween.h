#pragma once
// Tween: the base of the UI tweening package, on the shared tween core (TweenCore.h: timing,
// easing, styles, the finish). Its derived tweens apply the factor to one property (TweenAlpha,
// TweenPosition, TweenScale, TweenRotation, and tweens of the game built on this base).
//
// Its clock is exact: it starts when the tween is enabled (or at its next update after
// ResetToBeginning), the factor begins to move `delay` seconds later, counted exactly, and each
// update moves it by the time its clock moved since the previous update, so a tween played
// between frames has moved n × dt / duration after n frames of dt.
//
// Once stops on reaching the end of its direction and announces the finish: onFinished, then the
// message callWhenFinished to eventReceiver's components with the tween as argument. Loop wraps
// around both ways (past 1 to 0, below 0 to 1). A Once tween of duration 0 (or less) jumps to the
// end of its direction at its next update.
//
// Playing: Play(forward) sets the direction, enables the tween and updates it at once without
// advancing time, so the property shows the current factor right away (and a Once tween already
// at the end of its direction finishes again at once).

#include "engine/anim/TweenCore.h"
#include "engine/ui/UiEvent.h"

namespace host {

class Tween : public TweenCore {
  HOST_COMPONENT(Tween)

 public:
  enum class Direction : std::int32_t { Reverse = -1, Toggle = 0, Forward = 1 };

  static void Describe(TypeBuilder<Tween>& b);
  ~Tween() override = 0;  // abstract: derived tweens apply the factor

  UiEvent<> onFinished;

  // The tween whose finish is being announced (none outside an announcement).
  static Tween* current();

  Direction direction() { return amountPerDelta() < 0.0f ? Direction::Reverse : Direction::Forward; }

  // The first T of group 0 on go (added when there is none), reset to play forward from the start
  // over duration seconds with style Once and the default curve, its finish receivers cleared,
  // enabled and its clock started. method, delay, ignoreTimeScale, steeperCurves and tweenGroup
  // keep their values.
  template <class T>
  static T* Begin(Object& go, float duration);

 protected:
  Tween() : TweenCore(kRules) {}
  void AnnounceFinish() override;

 private:
  static constexpr Rules kRules{.exactClock = true, .playMoves = false, .reverseLoopWraps = true, .endOnReaching = true};
};

template <class T>
T* Tween::Begin(Object& go, float newDuration) {
  T* tween = ForNewPass<T>(go, newDuration);
  if (!tween) return nullptr;
  tween->onFinished.persistentCalls().clear();
  tween->onFinished.RemoveAllListeners();
  tween->SetEnabled(true);
  tween->StartClock();  // from now, whether it was already playing or not
  return tween;
}

}  // namespace host
