/*
 * Blends an object's local scale between two vectors, with the timing and easing coming from the
 * base classes.
 */
#pragma once
// TweenScale: the object's local scale.

#include "engine/anim/Tween.h"

namespace host {

class TweenScale : public Tween {
  HOST_COMPONENT(TweenScale)

 public:
  static void Describe(TypeBuilder<TweenScale>& b);

  // Both ends default to 1, so an unconfigured tween sets the scale to 1 when sampled.
  Vec3 from{1.0f};
  Vec3 to{1.0f};

  Vec3 value() const { return transform().localScale(); }
  void SetValue(const Vec3& v) { transform().SetLocalScale(v); }
  void SetCurrentValueToStart() { SetValue(from); }
  void SetCurrentValueToEnd() { SetValue(to); }

  // Takes the start from the current scale, overwriting any from set earlier.
  static TweenScale* Begin(Object& go, float duration, const Vec3& scale);

  void SetStartToCurrentValue() override { from = value(); }
  void SetEndToCurrentValue() override { to = value(); }

 protected:
  // Per component from × (1 − factor) + to × factor, unclamped.
  void OnUpdate(float factor, bool /*isFinished*/) override { SetValue(from * (1.0f - factor) + to * factor); }
};

}  // namespace host
