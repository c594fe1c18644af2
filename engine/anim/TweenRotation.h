#pragma once
// TweenRotation: the object's local rotation, between two sets of Euler angles in degrees. The
// angles are interpolated one by one (so 0 to 360 is a full turn), or, with quaternionLerp, the
// rotations are (the shortest way).

#include "engine/anim/Tween.h"

namespace host {

class TweenRotation : public Tween {
  HOST_COMPONENT(TweenRotation)

 public:
  static void Describe(TypeBuilder<TweenRotation>& b);

  Vec3 from{0.0f};
  Vec3 to{0.0f};
  bool quaternionLerp = false;

  Quat value() const { return transform().localRotation(); }
  void SetValue(const Quat& q) { transform().SetLocalRotation(q); }

  static TweenRotation* Begin(Object& go, float duration, const Quat& rotation);

  void SetStartToCurrentValue() override { from = transform().localEulerAngles(); }
  void SetEndToCurrentValue() override { to = transform().localEulerAngles(); }

 protected:
  void OnUpdate(float factor, bool isFinished) override;
};

}  // namespace host
