#pragma once
// Tween: the base of the UI tweening package. A tween moves a factor from 0 to 1 (forward) or
// back (reverse) over `duration` seconds, shapes it (easing `method`, then `animationCurve`) and
// hands it to the derived tween, which applies it to one property (TweenAlpha, TweenPosition,
// TweenScale, TweenRotation, and tweens of the game built on this base).
//
// A tween is a component and plays while it is enabled: each update it advances by the time its
// clock moved since the previous update (real time when ignoreTimeScale, scaled game time
// otherwise) × amountPerDelta (1 / duration, signed by the direction). Its clock starts when it
// is enabled (or at its next update after ResetToBeginning): the factor begins to move `delay`
// seconds later, counted exactly, so a tween played between frames has moved n × dt / duration
// after n frames of dt. Disabling it pauses it where it is (the delay counts again on the next
// enable).
//
// Styles: Once stops at the end of its direction (0 or 1), disables itself and announces the
// finish (onFinished, then the message callWhenFinished to eventReceiver's components with the
// tween as argument); Loop wraps around (past 1 to 0, below 0 to 1); PingPong turns back at
// each end. A duration of 0 (or less) jumps to the end of its direction at the next update.
//
// Playing: Play(forward) sets the direction, enables the tween and updates it at once without
// advancing time, so the property shows the current factor right away (and a Once tween already
// at the end of its direction finishes again at once). ResetToBeginning puts the factor at the
// start of the current direction and samples it.

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/ui/UiEvent.h"

namespace host {

class Tween : public Component {
  HOST_COMPONENT(Tween)

 public:
  enum class Method : std::int32_t { Linear, EaseIn, EaseOut, EaseInOut, BounceIn, BounceOut };
  enum class Style : std::int32_t { Once, Loop, PingPong };
  enum class Direction : std::int32_t { Reverse = -1, Toggle = 0, Forward = 1 };

  static void Describe(TypeBuilder<Tween>& b);
  ~Tween() override = 0;  // abstract: derived tweens apply the factor

  Method method = Method::Linear;
  Style style = Style::Once;
  // Applied after the easing; the default maps every factor to itself. A curve with no keys is
  // not applied.
  AnimationCurve animationCurve = AnimationCurve({{0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}});
  bool ignoreTimeScale = true;
  float delay = 0.0f;     // seconds
  float duration = 1.0f;  // seconds per pass
  bool steeperCurves = false;
  int tweenGroup = 0;     // Begin reuses only a tween of group 0
  Ref<Object> eventReceiver;
  std::string callWhenFinished;
  UiEvent<> onFinished;

  // The tween whose finish is being announced (none outside an announcement).
  static Tween* current();

  // Factor change per second; its sign is the direction. A change of duration takes effect here.
  float amountPerDelta();
  float tweenFactor() const { return factor_; }
  // Stores the factor clamped to 0..1; samples nothing.
  void SetTweenFactor(float f);
  Direction direction() { return amountPerDelta() < 0.0f ? Direction::Reverse : Direction::Forward; }

  // Applies the shaped factor (clamped to 0..1 first) to the property.
  void Sample(float factor, bool isFinished);
  void Play(bool forward = true);
  void PlayForward() { Play(true); }
  void PlayReverse() { Play(false); }
  // The factor goes to the start of the current direction (0 forward, 1 reverse), sampled; the
  // delay counts again.
  void ResetToBeginning();
  // Direction only; neither enables nor plays.
  void SetForward();
  void SetReverse();
  // Reverses the direction (or goes forward from factor 0) and enables the tween; it moves from
  // the next frame.
  void Toggle();

  // Set the derived tween's from / to to the property's current value.
  virtual void SetStartToCurrentValue() {}
  virtual void SetEndToCurrentValue() {}

  // The first T of group 0 on go (added when there is none), reset to play forward from the start
  // over duration seconds with style Once and the default curve, its finish receivers cleared,
  // enabled and its clock started. method, delay, ignoreTimeScale, steeperCurves and tweenGroup
  // keep their values.
  template <class T>
  static T* Begin(Object& go, float duration);

  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

 protected:
  // Applies the shaped factor. A curve may carry it past 0..1 (overshoot).
  virtual void OnUpdate(float factor, bool isFinished) = 0;

 private:
  // One step of the clock; advance false applies the current factor without moving it.
  void Step(bool advance);
  // Starts the clock now (the delay counts from here).
  void StartClock();
  void Finish();

  bool started_ = false;
  double startTime_ = 0.0;  // on the tween's clock: when the factor starts to move
  double lastTime_ = 0.0;   // the clock at the previous update
  float mDuration_ = 0.0f;
  float amountPerDelta_ = 1000.0f;
  float factor_ = 0.0f;
};

EnumInfo HostEnumInfo(Tween::Method*);
EnumInfo HostEnumInfo(Tween::Style*);

template <class T>
T* Tween::Begin(Object& go, float newDuration) {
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
  tween->duration = newDuration;
  tween->factor_ = 0.0f;
  tween->amountPerDelta_ = std::abs(tween->amountPerDelta());
  tween->style = Style::Once;
  tween->animationCurve = AnimationCurve({{0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}});
  tween->eventReceiver.reset();
  tween->callWhenFinished.clear();
  tween->onFinished.persistentCalls().clear();
  tween->onFinished.RemoveAllListeners();
  tween->SetEnabled(true);
  tween->StartClock();  // from now, whether it was already playing or not
  return tween;
}

}  // namespace host
