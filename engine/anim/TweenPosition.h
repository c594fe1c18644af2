#pragma once
// TweenPosition: moves the object. On a UI object (one with a RectTransform) the value is its
// anchoredPosition as (x, y, 0) and writing keeps the transform's z; otherwise its local
// position. With worldSpace it is the world position either way.

#include "engine/anim/Tween.h"

namespace host {

class RectTransform;

class TweenPosition : public Tween {
  HOST_COMPONENT(TweenPosition)

 public:
  static void Describe(TypeBuilder<TweenPosition>& b);

  Vec3 from{0.0f};
  Vec3 to{0.0f};
  bool worldSpace = false;

  Vec3 value();
  void SetValue(const Vec3& v);
  void SetCurrentValueToStart() { SetValue(from); }
  void SetCurrentValueToEnd() { SetValue(to); }

  static TweenPosition* Begin(Object& go, float duration, const Vec3& position, bool worldSpace = false);

  void SetStartToCurrentValue() override { from = value(); }
  void SetEndToCurrentValue() override { to = value(); }

 protected:
  // from × (1 − factor) + to × factor, unclamped: an overshooting curve carries it past the ends.
  void OnUpdate(float factor, bool isFinished) override;

 private:
  RectTransform* rect();
  Ref<RectTransform> rect_;
  bool cached_ = false;
};

}  // namespace host
