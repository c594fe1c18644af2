#pragma once
// TweenCore: the timing, shaping and finishing that every tween shares; the UI toolkit's Tween
// and the kit's UITweener_LX are two families built on it, each keeping its own names. A tween
// moves a factor from 0 to 1 (forward) or back (reverse) over `duration` seconds, shapes it
// (easing `method`, then `animationCurve`) and hands it to the derived tween, which applies it to
// one property.
//
// A tween plays while it is enabled, each update moving the factor by elapsed time ×
// amountPerDelta (1 / duration, signed by the direction); real time when ignoreTimeScale, scaled
// game time otherwise. The factor moves `delay` seconds after the clock starts. Disabling pauses
// it where it is (the delay counts again on the next enable), as does ResetToBeginning.
//
// Styles: Once stops at the end of its direction (0 or 1), samples as finished, disables itself
// and announces the finish (the family's announcement, then the message callWhenFinished to the
// components of eventReceiver with the tween as argument); Loop wraps past 1 back to 0; PingPong
// turns back at each end.
//
// The families differ in a few rules, fixed by the Rules each passes in (see there): how the
// clock counts, whether playing moves the factor, whether a reverse loop wraps and when a pass
// ends. A family's results stay what its content was authored against.

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace host {

class TweenCore : public Component {
  HOST_COMPONENT(TweenCore)

 public:
  enum class Method : std::int32_t { Linear = 0, EaseIn = 1, EaseOut = 2, EaseInOut = 3, BounceIn = 4, BounceOut = 5 };
  enum class Style : std::int32_t { Once = 0, Loop = 1, PingPong = 2 };

  // What sets one family's tweens apart from the other's.
  struct Rules {
    // True: the clock starts when the tween is enabled and each update moves the factor by the
    // exact time since the previous one (from the delay's end on), so n frames of dt move it
    // n × dt / duration. False: the clock starts at the first update (the delay counted from
    // there, compared in single precision) and each update after the delay moves it by the frame's
    // whole time.
    bool exactClock;
    // Whether Play and the first update move the factor by a frame (false: they only show it).
    bool playMoves;
    // Whether a Loop running in reverse wraps below 0 to 1 (false: it rests at 0).
    bool reverseLoopWraps;
    // True: a Once pass ends on reaching the end of its direction, and with a duration of 0 or
    // less it jumps there at its next update. False: it ends on passing either end, or at any
    // update with a duration of exactly 0.
    bool endOnReaching;
  };

  static void Describe(TypeBuilder<TweenCore>& b);
  ~TweenCore() override = 0;  // abstract: a family's derived tweens apply the factor

  // The curve every tween starts with: it maps each value in 0..1 to itself.
  static AnimationCurve IdentityCurve();

  Method method = Method::Linear;
  Style style = Style::Once;
  AnimationCurve animationCurve = IdentityCurve();  // applied after the easing; no keys: not applied
  bool ignoreTimeScale = true;
  float delay = 0.0f;     // seconds
  float duration = 1.0f;  // seconds per pass
  bool steeperCurves = false;
  int tweenGroup = 0;     // Begin reuses only a tween of group 0
  Ref<Object> eventReceiver;
  std::string callWhenFinished;

  // Factor change per second; its sign is the direction. A change of `duration` takes effect
  // here, keeping the direction.
  float amountPerDelta();
  float tweenFactor() const { return factor_; }
  // Stores the factor clamped to 0..1; samples nothing.
  void SetTweenFactor(float factor);

  // Shapes factor (clamped to 0..1 first) and applies it.
  void Sample(float factor, bool isFinished);
  // Sets the direction, enables the tween and updates it at once (moving it or not, by the rules).
  void Play(bool forward = true);
  void PlayForward() { Play(true); }
  void PlayReverse() { Play(false); }
  // The factor goes to the start of the current direction (0 forward, 1 reverse), sampled; the
  // delay counts again.
  void ResetToBeginning();
  // Direction only; neither enables nor plays.
  void SetForward() { SetDirection(true); }
  void SetReverse() { SetDirection(false); }
  void SetDirection(bool forward);
  // Turns the direction around (forward from factor 0) and enables the tween without updating it.
  void Toggle();

  // Set the derived tween's from / to to the property's current value.
  virtual void SetStartToCurrentValue() {}
  virtual void SetEndToCurrentValue() {}

  void OnEnable() override;
  void Start() override { Step(rules_.playMoves); }
  void Update() override { Step(true); }
  void OnDisable() override { started_ = false; }

 protected:
  explicit TweenCore(const Rules& rules) : rules_(rules) {}

  // Applies the shaped factor. A curve may carry it past 0..1 (overshoot).
  virtual void OnUpdate(float factor, bool isFinished) = 0;
  // Tells the family's listeners that a pass ended (see Announce).
  virtual void AnnounceFinish() = 0;

  // The first T of group 0 on go (added when there is none), reset for a new pass: forward from
  // the start over `duration` seconds, style Once, the identity curve, no finish receiver, its
  // clock not started. method, delay, ignoreTimeScale, steeperCurves and tweenGroup keep their
  // values. Not yet enabled; none when no tween could be added.
  template <class T>
  static T* ForNewPass(Object& go, float duration);
  // A derived Begin's end: from the property's current value to `to`; a pass of no duration lands
  // there at once, finished and disabled.
  template <class T, class V>
  static T* PassTo(T* tween, const V& to);

  // Runs a family's announcement: while `events` runs, `current` names the tween, and a handler
  // that replays it (finishing it again inside) is not announced to again.
  template <class T, class Events>
  static void Announce(T*& current, T* tween, Events&& events);

  bool started() const { return started_; }
  // Starts the clock now (the delay counts from here). Exact clock only.
  void StartClock();

 private:
  // One update; advance false applies the current factor without moving it.
  void Step(bool advance);
  void Finish();
  double Now() const;

  Rules rules_;
  bool started_ = false;
  double startTime_ = 0.0;  // when the factor starts to move, on the tween's clock
  double lastTime_ = 0.0;   // the clock at the previous update (exact clock)
  float mDuration_ = 0.0f;  // the duration amountPerDelta_ was last worked out for
  float amountPerDelta_ = 1000.0f;
  float factor_ = 0.0f;
};

EnumInfo HostEnumInfo(TweenCore::Method*);
EnumInfo HostEnumInfo(TweenCore::Style*);

template <class T>
T* TweenCore::ForNewPass(Object& go, float newDuration) {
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
  tween->started_ = false;
  tween->duration = newDuration;
  tween->factor_ = 0.0f;
  tween->amountPerDelta_ = std::fabs(tween->amountPerDelta());
  tween->style = Style::Once;
  tween->animationCurve = IdentityCurve();
  tween->eventReceiver.reset();
  tween->callWhenFinished.clear();
  return tween;
}

template <class T, class V>
T* TweenCore::PassTo(T* tween, const V& to) {
  if (!tween) return nullptr;
  tween->from = tween->value();
  tween->to = to;
  if (tween->duration <= 0.0f) {
    tween->Sample(1.0f, true);
    tween->SetEnabled(false);
  }
  return tween;
}

template <class T, class Events>
void TweenCore::Announce(T*& current, T* tween, Events&& events) {
  if (current == tween) return;
  T* before = current;
  current = tween;
  events();
  if (Object* receiver = tween->eventReceiver.get(); receiver && !tween->callWhenFinished.empty())
    receiver->SendMessage(tween->callWhenFinished, tween);
  current = before;
}

}  // namespace host
