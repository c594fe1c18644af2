#pragma once
// UITweener_LX: the base of the kit's tweens. It advances a factor from 0 to 1 (forward) or back
// (reverse) over `duration` seconds, shapes it (easing `method`, then `animationCurve`) and hands
// it to the derived tween, which applies it to one property.
//
// A tween plays while it is enabled: every update adds the frame time × amountPerDelta to the
// factor (real time when ignoreTimeScale, scaled game time otherwise). The first update after an
// enable fixes the start time; the factor moves `delay` seconds after it. Disabling pauses the
// tween where it is, and the delay counts again after the next enable.
//
// Styles: Once finishes when the factor leaves 0..1 (or at once for duration 0): it clamps,
// samples as finished, disables itself and sends `callWhenFinished` to the components of
// `eventReceiver` with itself as the argument. Loop wraps past 1 back towards 0 (a reverse loop
// is not wrapped: it rests at 0). PingPong turns back at each end.

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/anim/AnimationCurve.h"
#include "kit/tweens/AnimationOrTween_LX.h"

namespace Tavrel::Lumbrix {

class UITweener_LX : public host::Component {
  HOST_COMPONENT(UITweener_LX)

 public:
  enum class Method : std::int32_t { Linear = 0, EaseIn = 1, EaseOut = 2, EaseInOut = 3, BounceIn = 4, BounceOut = 5 };
  enum class Style : std::int32_t { Once = 0, Loop = 1, PingPong = 2 };

  static void Describe(host::TypeBuilder<UITweener_LX>& b);
  ~UITweener_LX() override = 0;  // abstract: derived tweens apply the factor

  // The curve every tween starts with: it maps each value in 0..1 to itself.
  static host::AnimationCurve DefaultCurve();

  // The tween whose finish is being announced; none outside an announcement.
  static inline UITweener_LX* current = nullptr;

  Method method = Method::Linear;
  Style style = Style::Once;
  host::AnimationCurve animationCurve = DefaultCurve();  // applied after the easing; no keys: not applied
  bool ignoreTimeScale = true;
  float delay = 0.0f;     // seconds after the first update before the factor moves
  float duration = 1.0f;  // seconds per pass
  bool steeperCurves = false;
  int tweenGroup = 0;     // Begin reuses only a tween of group 0
  host::Ref<host::Object> eventReceiver;
  std::string callWhenFinished;

  // Factor change per second; its sign is the direction. A change of `duration` takes effect
  // here, keeping the direction.
  float amountPerDelta();
  float tweenFactor() const { return mFactor; }
  // Stores the factor clamped to 0..1; samples nothing.
  void SetTweenFactor(float factor);
  AnimationOrTween_LX::Direction direction();

  // Shapes factor (clamped to 0..1 first) and applies it.
  void Sample(float factor, bool isFinished);
  // Sets the direction, enables the tween and updates it at once.
  void Play(bool forward);
  void Play() { Play(true); }
  void PlayForward() { Play(true); }
  void PlayReverse() { Play(false); }
  // The factor goes to the start of the current direction (0 forward, 1 reverse), sampled; the
  // delay counts again at the next update.
  void ResetToBeginning();
  // Direction only; neither plays nor enables.
  void SetForward();
  void SetReverse();
  void SetDirection(bool forward);
  // Turns the direction around (forward from factor 0) and enables the tween without updating it.
  void Toggle();

  // Set the derived tween's from / to to the property's current value.
  virtual void SetStartToCurrentValue() {}
  virtual void SetEndToCurrentValue() {}

  // The editor's reset: a tween not yet started takes the property's current value at both ends.
  void Reset();

  // The first T of group 0 on go (a new one when there is none), reset to play forward from the
  // start over duration seconds, style Once, the default curve, no finish receiver, and enabled.
  // method, delay, ignoreTimeScale, steeperCurves and tweenGroup keep their values. None when
  // no tween could be added.
  template <class T>
  static T* Begin(host::Object& go, float duration);

  void Start() override { Update(); }
  void Update() override;
  void OnDisable() override { mStarted = false; }

 protected:
  // Applies the shaped factor. The curve may carry it past 0..1.
  virtual void OnUpdate(float factor, bool isFinished) = 0;

 private:
  void Finish();

  bool mStarted = false;
  float mStartTime = 0.0f;
  float mDuration = 0.0f;  // the duration mAmountPerDelta was last computed for
  float mAmountPerDelta = 1000.0f;
  float mFactor = 0.0f;
};

host::EnumInfo HostEnumInfo(UITweener_LX::Method*);
host::EnumInfo HostEnumInfo(UITweener_LX::Style*);

template <class T>
T* UITweener_LX::Begin(host::Object& go, float newDuration) {
  T* tween = go.GetComponent<T>();
  if (tween && tween->tweenGroup != 0) {
    tween = nullptr;
    for (T* t : go.GetComponents<T>())
      if (t->tweenGroup == 0) {
        tween = t;
        break;
      }
  }
  if (!tween) tween = go.AddComponent<T>();
  if (!tween) return nullptr;
  tween->mStarted = false;
  tween->duration = newDuration;
  tween->mFactor = 0.0f;
  tween->mAmountPerDelta = std::fabs(tween->amountPerDelta());
  tween->style = Style::Once;
  tween->animationCurve = DefaultCurve();
  tween->eventReceiver.reset();
  tween->callWhenFinished.clear();
  tween->SetEnabled(true);
  return tween;
}

// Registers the kit's concrete tweens by their own names ("TweenAlpha_LX", "TweenPosition_LX",
// "TweenScale_LX") so content can create them. Idempotent.
void RegisterKitTweenTypes();

}  // namespace Tavrel::Lumbrix
