/*
 * Drives a tween from clock to property. Enabling, Start, Update and Play lead to Step, which
 * waits out the delay, moves factor_ by the elapsed time and handles the end according to style.
 * Sample then eases the factor, passes it through the curve and hands it to the derived OnUpdate.
 * The sign of amountPerDelta_ holds the direction, and rules_ selects between the two clock and
 * ending behaviours.
 */
#include "engine/anim/TweenCore.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Easing.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace host {

HOST_DEFINE_TYPE(TweenCore, "TweenCore")

EnumInfo HostEnumInfo(TweenCore::Method*) {
  return {{{"Linear", 0}, {"EaseIn", 1}, {"EaseOut", 2}, {"EaseInOut", 3}, {"BounceIn", 4}, {"BounceOut", 5}}};
}
EnumInfo HostEnumInfo(TweenCore::Style*) { return {{{"Once", 0}, {"Loop", 1}, {"PingPong", 2}}}; }

void TweenCore::Describe(TypeBuilder<TweenCore>& b) {
  b.Field("method", &TweenCore::method)
      .Field("style", &TweenCore::style)
      .Field("animationCurve", &TweenCore::animationCurve)
      .Field("ignoreTimeScale", &TweenCore::ignoreTimeScale)
      .Field("delay", &TweenCore::delay)
      .Field("duration", &TweenCore::duration)
      .Field("steeperCurves", &TweenCore::steeperCurves)
      .Field("tweenGroup", &TweenCore::tweenGroup)
      .Field("eventReceiver", &TweenCore::eventReceiver)
      .Field("callWhenFinished", &TweenCore::callWhenFinished)
      .Message("PlayForward", &TweenCore::PlayForward)
      .Message("PlayReverse", &TweenCore::PlayReverse)
      .Message("ResetToBeginning", &TweenCore::ResetToBeginning)
      .Message("Toggle", &TweenCore::Toggle);
}

TweenCore::~TweenCore() = default;

AnimationCurve TweenCore::IdentityCurve() { return AnimationCurve({{0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}}); }

float TweenCore::amountPerDelta() {
  // The rate is recomputed only when duration has changed, so a new duration takes effect here:
  // 0.5 s gives 2 per second, negative if the tween was running in reverse.
  if (duration != mDuration_) {
    mDuration_ = duration;
    const float magnitude = duration > 0.0f ? 1.0f / duration : 1000.0f;
    amountPerDelta_ = amountPerDelta_ < 0.0f ? -magnitude : magnitude;
  }
  return amountPerDelta_;
}

void TweenCore::SetTweenFactor(float factor) { factor_ = std::clamp(factor, 0.0f, 1.0f); }

void TweenCore::Sample(float factor, bool isFinished) {
  // The cast relies on Method and EaseKind having the same numeric values; change them together.
  float v = Ease(static_cast<EaseKind>(method), factor, steeperCurves);
  if (animationCurve.length() > 0) v = animationCurve.Evaluate(v);
  OnUpdate(v, isFinished);
}

void TweenCore::Play(bool forward) {
  SetDirection(forward);
  SetEnabled(true);
  // Step still honours the delay, so while one is pending nothing is sampled here.
  Step(rules_.playMoves);
}

void TweenCore::ResetToBeginning() {
  started_ = false;
  factor_ = amountPerDelta() < 0.0f ? 1.0f : 0.0f;
  Sample(factor_, false);
}

void TweenCore::SetDirection(bool forward) {
  const float magnitude = std::fabs(amountPerDelta());
  amountPerDelta_ = forward ? magnitude : -magnitude;
}

void TweenCore::Toggle() {
  // At factor 0 there is nothing to reverse into, so the tween goes forward whatever its direction
  // was.
  if (factor_ > 0.0f) amountPerDelta_ = -amountPerDelta();
  else amountPerDelta_ = std::fabs(amountPerDelta());
  SetEnabled(true);
}

void TweenCore::OnEnable() {
  if (rules_.exactClock) StartClock();
}

double TweenCore::Now() const {
  const TimeState& clock = RT().time();
  return ignoreTimeScale ? clock.unscaledTime : clock.time;
}

void TweenCore::StartClock() {
  const double now = Now();
  started_ = true;
  // A negative delay counts as 0.
  startTime_ = now + static_cast<double>(std::max(0.0f, delay));
  lastTime_ = now;
}

void TweenCore::Step(bool advance) {
  float delta = 0.0f;
  if (rules_.exactClock) {
    const double now = Now();
    if (!started_) StartClock();
    if (now + 1e-9 < startTime_) return;  // nothing moves or is sampled during the delay
    // Applying without advancing leaves the clock alone: the next update counts from the last.
    if (advance) {
      // Leaves the delay out of the first move: started at 10 with delay 0.5, an update at 10.6
      // moves by 0.1 s, not 0.6.
      delta = static_cast<float>(now - std::max(lastTime_, startTime_));
      lastTime_ = now;
    }
  } else {
    // The frame's own reading of time (inside a physics step, the step's), in single precision.
    const float now = ignoreTimeScale ? Time::unscaledTime() : Time::time();
    if (!started_) {
      started_ = true;
      startTime_ = now + delay;
    }
    if (now < startTime_) return;  // nothing is sampled during the delay
    if (advance) delta = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
  }
  const float apd = amountPerDelta();
  // Jumps straight to the end, even when not advancing; the fallback rate of 1000 would not move
  // the factor on a zero delta.
  if (rules_.endOnReaching && style == Style::Once && duration <= 0.0f) {
    factor_ = apd < 0.0f ? 0.0f : 1.0f;
    Finish();
    return;
  }
  factor_ += delta * apd;
  switch (style) {
    case Style::Loop:
      // 1.25 wraps to 0.25 and, where reverse wraps, -0.25 to 0.75. Exactly 1 is kept, so the end
      // value is shown.
      if (factor_ > 1.0f || (rules_.reverseLoopWraps && factor_ < 0.0f)) factor_ -= std::floor(factor_);
      Sample(factor_, false);
      break;
    case Style::PingPong:
      if (factor_ > 1.0f) {
        // Reflects the overshoot instead of dropping it: 1.25 becomes 0.75, now moving the other
        // way.
        factor_ = 1.0f - (factor_ - std::floor(factor_));
        amountPerDelta_ = -amountPerDelta_;
      } else if (factor_ < 0.0f) {
        factor_ = -factor_;
        factor_ -= std::floor(factor_);
        amountPerDelta_ = -amountPerDelta_;
      }
      Sample(factor_, false);
      break;
    case Style::Once:
    default: {
      // With endOnReaching the direction matters, so a forward tween sitting at 0 does not end.
      // Otherwise exactly 1 is only sampled, and a later update past it ends the pass.
      const bool ended = rules_.endOnReaching ? (apd > 0.0f && factor_ >= 1.0f) || (apd < 0.0f && factor_ <= 0.0f)
                                              : duration == 0.0f || factor_ > 1.0f || factor_ < 0.0f;
      if (ended) Finish();
      else Sample(factor_, false);
      break;
    }
  }
}

void TweenCore::Finish() {
  factor_ = std::clamp(factor_, 0.0f, 1.0f);
  Sample(factor_, true);
  // Disabled before the announcement, so a handler that plays the tween again leaves it enabled.
  SetEnabled(false);
  AnnounceFinish();
}

}  // namespace host
