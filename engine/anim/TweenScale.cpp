/*
 * Starts a scale pass from the object's current scale; a duration of 0 or less applies the target
 * at once and leaves the tween disabled.
 */
#include "engine/anim/TweenScale.h"

namespace host {

HOST_DEFINE_TYPE(TweenScale, "TweenScale")

void TweenScale::Describe(TypeBuilder<TweenScale>& b) {
  b.Base<Tween>().Field("from", &TweenScale::from).Field("to", &TweenScale::to);
}

TweenScale* TweenScale::Begin(Object& go, float newDuration, const Vec3& scale) {
  TweenScale* t = Tween::Begin<TweenScale>(go, newDuration);
  return PassTo(t, scale);
}

}  // namespace host
