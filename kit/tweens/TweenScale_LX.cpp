/*
 * Scales an object by blending two local scales on each update. Reads and writes both go through
 * target(), which looks up the transform on first need and keeps it.
 */
#include "kit/tweens/TweenScale_LX.h"

namespace Tavrel::Lumbrix {

HOST_DEFINE_TYPE(TweenScale_LX, "TweenScale_LX")

void TweenScale_LX::Describe(host::TypeBuilder<TweenScale_LX>& b) {
  b.Base<UITweener_LX>().Field("from", &TweenScale_LX::from).Field("to", &TweenScale_LX::to);
}

host::Transform& TweenScale_LX::target() {
  if (!mTrans) mTrans = &transform();
  return *mTrans;
}

host::Vec3 TweenScale_LX::value() { return target().localScale(); }

void TweenScale_LX::SetValue(const host::Vec3& v) { target().SetLocalScale(v); }

// From 1 to 2, a factor of 1.2 gives 1 × -0.2 + 2 × 1.2 = 2.2.
void TweenScale_LX::OnUpdate(float factor, bool) { SetValue(from * (1.0f - factor) + to * factor); }

TweenScale_LX* TweenScale_LX::Begin(host::Object& go, float newDuration, const host::Vec3& scale) {
  TweenScale_LX* t = UITweener_LX::Begin<TweenScale_LX>(go, newDuration);
  return PassTo(t, scale);
}

}  // namespace Tavrel::Lumbrix
