#include "engine/anim/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/anim/Easing.h"

namespace host {

HOST_DEFINE_TYPE(Tween, "Tween")

EnumInfo HostEnumInfo(Tween::Method*) {
  return {{{"Linear", 0}, {"EaseIn", 1}, {"EaseOut", 2}, {"EaseInOut", 3}, {"BounceIn", 4}, {"BounceOut", 5}}};
}
EnumInfo HostEnumInfo(Tween::Style*) { return {{{"Once", 0}, {"Loop", 1}, {"PingPong", 2}}}; }

void Tween::Describe(TypeBuilder<Tween>& b) {
  b.Field("method", &Tween::method)
      .Field("style", &Tween::style)
      .Field("animationCurve", &Tween::animationCurve)
      .Field("ignoreTimeScale", &Tween::ignoreTimeScale)
      .Field("delay", &Tween::delay)
      .Field("duration", &Tween::duration)
      .Field("steeperCurves", &Tween::steeperCurves)
      .Field("tweenGroup", &Tween::tweenGroup)
      .Field("eventReceiver", &Tween::eventReceiver)
      .Field("callWhenFinished", &Tween::callWhenFinished)
      .Field("onFinished", &Tween::onFinished)
      .Message("PlayForward", &Tween::PlayForward)
      .Message("PlayReverse", &Tween::PlayReverse)
      .Message("ResetToBeginning", &Tween::ResetToBeginning)
      .Message("Toggle", &Tween::Toggle);
}

Tween::~Tween() = default;

namespace {

Tween* gCurrent = nullptr;


}  // namespace

Tween* Tween::current() { return gCurrent; }

float Tween::amountPerDelta() {
  if (duration != mDuration_) {
    mDuration_ = duration;
    const float magnitude = duration > 0.0f ? 1.0f / duration : 1000.0f;
    amountPerDelta_ = amountPerDelta_ < 0.0f ? -magnitude : magnitude;
  }
  return amountPerDelta_;
}

void Tween::SetTweenFactor(float f) { factor_ = std::clamp(f, 0.0f, 1.0f); }

void Tween::Sample(float factor, bool isFinished) {
  float v = host::Ease(static_cast<host::EaseKind>(method), factor, steeperCurves);
  if (animationCurve.length() > 0) v = animationCurve.Evaluate(v);
  OnUpdate(v, isFinished);
}

void Tween::Play(bool forward) {
  const float magnitude = std::fabs(amountPerDelta());
  amountPerDelta_ = forward ? magnitude : -magnitude;
  SetEnabled(true);
  Step(false);
}

void Tween::ResetToBeginning() {
  started_ = false;
  factor_ = amountPerDelta() < 0.0f ? 1.0f : 0.0f;
  Sample(factor_, false);
}

void Tween::SetForward() { amountPerDelta_ = std::fabs(amountPerDelta()); }

void Tween::SetReverse() { amountPerDelta_ = -std::fabs(amountPerDelta()); }

void Tween::Toggle() {
  if (factor_ > 0.0f) amountPerDelta_ = -amountPerDelta();
  else amountPerDelta_ = std::fabs(amountPerDelta());
  SetEnabled(true);
}

void Tween::OnEnable() { StartClock(); }

void Tween::Start() { Step(false); }

void Tween::Update() { Step(true); }

void Tween::OnDisable() { started_ = false; }

void Tween::StartClock() {
  const TimeState& clock = RT().time();
  const double now = ignoreTimeScale ? clock.unscaledTime : clock.time;
  started_ = true;
  startTime_ = now + static_cast<double>(std::max(0.0f, delay));
  lastTime_ = now;
}

void Tween::Step(bool advance) {
  const TimeState& clock = RT().time();
  const double now = ignoreTimeScale ? clock.unscaledTime : clock.time;
  if (!started_) StartClock();
  if (now + 1e-9 < startTime_) return;  // nothing moves or is sampled during the delay
  // Applying without advancing leaves the clock alone: the next update counts from the last.
  float delta = 0.0f;
  if (advance) {
    delta = static_cast<float>(now - std::max(lastTime_, startTime_));
    lastTime_ = now;
  }
  const float apd = amountPerDelta();
  if (style == Style::Once && duration <= 0.0f) {
    factor_ = apd < 0.0f ? 0.0f : 1.0f;
    Finish();
    return;
  }
  factor_ += delta * apd;
  switch (style) {
    case Style::Loop:
      if (factor_ > 1.0f || factor_ < 0.0f) factor_ -= std::floor(factor_);
      Sample(factor_, false);
      break;
    case Style::PingPong:
      if (factor_ > 1.0f) {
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
      if ((apd > 0.0f && factor_ >= 1.0f) || (apd < 0.0f && factor_ <= 0.0f)) Finish();
      else Sample(factor_, false);
      break;
  }
}

void Tween::Finish() {
  factor_ = std::clamp(factor_, 0.0f, 1.0f);
  Sample(factor_, true);
  SetEnabled(false);
  if (gCurrent == this) return;  // a finish handler replaying this tween is not announced again
  Tween* before = gCurrent;
  gCurrent = this;
  onFinished.InvokeFrom(this);
  if (Object* receiver = eventReceiver.get(); receiver && !callWhenFinished.empty())
    receiver->SendMessage(callWhenFinished, this);
  gCurrent = before;
}

}  // namespace host
