#include "engine/anim/TweenScale.h"

namespace host {

HOST_DEFINE_TYPE(TweenScale, "TweenScale")

void TweenScale::Describe(TypeBuilder<TweenScale>& b) {
  b.Base<Tween>().Field("from", &TweenScale::from).Field("to", &TweenScale::to);
}

TweenScale* TweenScale::Begin(Object& go, float newDuration, const Vec3& scale) {
  TweenScale* t = Tween::Begin<TweenScale>(go, newDuration);
  if (!t) return nullptr;
  t->from = t->value();
  t->to = scale;
  if (newDuration <= 0.0f) {
    t->Sample(1.0f, true);
    t->SetEnabled(false);
  }
  return t;
}

}  // namespace host
