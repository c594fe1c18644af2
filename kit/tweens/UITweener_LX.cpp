#include "kit/tweens/UITweener_LX.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/anim/Easing.h"

namespace Tavrel::Lumbrix {

HOST_DEFINE_TYPE(UITweener_LX, "UITweener_LX")

host::EnumInfo HostEnumInfo(UITweener_LX::Method*) {
  return {{{"Linear", 0}, {"EaseIn", 1}, {"EaseOut", 2}, {"EaseInOut", 3}, {"BounceIn", 4}, {"BounceOut", 5}}};
}
host::EnumInfo HostEnumInfo(UITweener_LX::Style*) { return {{{"Once", 0}, {"Loop", 1}, {"PingPong", 2}}}; }

void UITweener_LX::Describe(host::TypeBuilder<UITweener_LX>& b) {
  b.Field("method", &UITweener_LX::method)
      .Field("style", &UITweener_LX::style)
      .Field("animationCurve", &UITweener_LX::animationCurve)
      .Field("ignoreTimeScale", &UITweener_LX::ignoreTimeScale)
      .Field("delay", &UITweener_LX::delay)
      .Field("duration", &UITweener_LX::duration)
      .Field("steeperCurves", &UITweener_LX::steeperCurves)
      .Field("tweenGroup", &UITweener_LX::tweenGroup)
      .Field("eventReceiver", &UITweener_LX::eventReceiver)
      .Field("callWhenFinished", &UITweener_LX::callWhenFinished)
      .Message("Play", &UITweener_LX::PlayForward)
      .Message("PlayForward", &UITweener_LX::PlayForward)
      .Message("PlayReverse", &UITweener_LX::PlayReverse)
      .Message("ResetToBeginning", &UITweener_LX::ResetToBeginning)
      .Message("Toggle", &UITweener_LX::Toggle);
}

UITweener_LX::~UITweener_LX() = default;

host::AnimationCurve UITweener_LX::DefaultCurve() {
  return host::AnimationCurve({{0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}});
}

float UITweener_LX::amountPerDelta() {
  if (duration != mDuration) {
    mDuration = duration;
    const float magnitude = duration > 0.0f ? 1.0f / duration : 1000.0f;
    mAmountPerDelta = mAmountPerDelta < 0.0f ? -magnitude : magnitude;
  }
  return mAmountPerDelta;
}

void UITweener_LX::SetTweenFactor(float factor) { mFactor = std::clamp(factor, 0.0f, 1.0f); }

AnimationOrTween_LX::Direction UITweener_LX::direction() {
  return amountPerDelta() < 0.0f ? AnimationOrTween_LX::Direction::Reverse : AnimationOrTween_LX::Direction::Forward;
}

void UITweener_LX::Update() {
  const float delta = ignoreTimeScale ? host::Time::unscaledDeltaTime() : host::Time::deltaTime();
  const float now = ignoreTimeScale ? host::Time::unscaledTime() : host::Time::time();
  if (!mStarted) {
    mStarted = true;
    mStartTime = now + delay;
  }
  if (now < mStartTime) return;  // nothing is sampled during the delay

  mFactor += delta * amountPerDelta();
  switch (style) {
    case Style::Loop:
      // Only the forward end wraps; a reverse loop rests at 0 (its samples are clamped there).
      if (mFactor > 1.0f) mFactor -= std::floor(mFactor);
      Sample(mFactor, false);
      break;
    case Style::PingPong:
      if (mFactor > 1.0f) {
        mFactor = 1.0f - (mFactor - std::floor(mFactor));
        mAmountPerDelta = -mAmountPerDelta;
      } else if (mFactor < 0.0f) {
        mFactor = -mFactor;
        mFactor -= std::floor(mFactor);
        mAmountPerDelta = -mAmountPerDelta;
      }
      Sample(mFactor, false);
      break;
    case Style::Once:
    default:
      if (duration == 0.0f || mFactor > 1.0f || mFactor < 0.0f) Finish();
      else Sample(mFactor, false);
      break;
  }
}

void UITweener_LX::Finish() {
  mFactor = std::clamp(mFactor, 0.0f, 1.0f);
  Sample(mFactor, true);
  SetEnabled(false);
  // A finish handler that replays this tween must not be told of that finish from inside itself.
  if (current == this) return;
  UITweener_LX* before = current;
  current = this;
  if (host::Object* receiver = eventReceiver.get(); receiver && !callWhenFinished.empty())
    receiver->SendMessage(callWhenFinished, this);
  current = before;
}

void UITweener_LX::Sample(float factor, bool isFinished) {
  float v = host::Ease(static_cast<host::EaseKind>(method), factor, steeperCurves);
  if (animationCurve.length() > 0) v = animationCurve.Evaluate(v);
  OnUpdate(v, isFinished);
}

void UITweener_LX::Play(bool forward) {
  const float magnitude = std::fabs(amountPerDelta());
  mAmountPerDelta = forward ? magnitude : -magnitude;
  SetEnabled(true);
  Update();
}

void UITweener_LX::ResetToBeginning() {
  mStarted = false;
  mFactor = amountPerDelta() < 0.0f ? 1.0f : 0.0f;
  Sample(mFactor, false);
}

void UITweener_LX::SetForward() { SetDirection(true); }
void UITweener_LX::SetReverse() { SetDirection(false); }

void UITweener_LX::SetDirection(bool forward) {
  const float magnitude = std::fabs(amountPerDelta());
  mAmountPerDelta = forward ? magnitude : -magnitude;
}

void UITweener_LX::Toggle() {
  if (mFactor > 0.0f) mAmountPerDelta = -amountPerDelta();
  else mAmountPerDelta = std::fabs(amountPerDelta());
  SetEnabled(true);
}

void UITweener_LX::Reset() {
  if (mStarted) return;
  SetStartToCurrentValue();
  SetEndToCurrentValue();
}

}  // namespace Tavrel::Lumbrix
