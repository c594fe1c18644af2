/*
 * Turns an object between two sets of Euler angles, blending either the angles or the rotations
 * built from them.
 */
#include "engine/anim/TweenRotation.h"

namespace host {

HOST_DEFINE_TYPE(TweenRotation, "TweenRotation")

void TweenRotation::Describe(TypeBuilder<TweenRotation>& b) {
  b.Base<Tween>()
      .Field("from", &TweenRotation::from)
      .Field("to", &TweenRotation::to)
      .Field("quaternionLerp", &TweenRotation::quaternionLerp);
}

void TweenRotation::OnUpdate(float factor, bool) {
  // From 0 to 360 both ends are the same rotation, so slerp stays still where the angle blend
  // passes 180 halfway.
  if (quaternionLerp) SetValue(glm::slerp(EulerDegrees(from), EulerDegrees(to), factor));
  else SetValue(EulerDegrees(from * (1.0f - factor) + to * factor));
}

TweenRotation* TweenRotation::Begin(Object& go, float newDuration, const Quat& rotation) {
  TweenRotation* t = Tween::Begin<TweenRotation>(go, newDuration);
  if (!t) return nullptr;
  // Done here rather than by PassTo, because value() is a quaternion while from and to hold
  // angles.
  t->from = t->transform().localEulerAngles();
  t->to = ToEulerDegrees(rotation);
  if (newDuration <= 0.0f) {
    t->Sample(1.0f, true);
    t->SetEnabled(false);
  }
  return t;
}

}  // namespace host
