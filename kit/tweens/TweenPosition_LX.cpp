/*
 * Moves an object between two points in one of three spaces: world, anchored or local. Reads and
 * writes choose the space by the same test, worldSpace first and then the rectangle, so a value
 * read can be written back unchanged. Each update blends the two ends and passes the result to
 * SetValue, which may hold some axes still.
 */
#include "kit/tweens/TweenPosition_LX.h"

#include "engine/ui/RectTransform.h"

namespace Tavrel::Lumbrix {

HOST_DEFINE_TYPE(TweenPosition_LX, "TweenPosition_LX")

void TweenPosition_LX::Describe(host::TypeBuilder<TweenPosition_LX>& b) {
  b.Base<UITweener_LX>()
      .Field("from", &TweenPosition_LX::from)
      .Field("to", &TweenPosition_LX::to)
      .Field("ignoreEqualFields", &TweenPosition_LX::ignoreEqualFields)
      .Field("worldSpace", &TweenPosition_LX::worldSpace);
}

void TweenPosition_LX::Awake() { mRect = gameObject().GetComponent<host::RectTransform>(); }

void TweenPosition_LX::Cache() {
  if (mCached) return;
  mCached = true;
  mTrans = &transform();
  mRect = gameObject().GetComponent<host::RectTransform>();
}

host::Vec3 TweenPosition_LX::value() {
  Cache();
  if (worldSpace) return mTrans->position();
  if (mRect) {
    const host::Vec2 p = mRect->anchoredPosition();
    return host::Vec3(p.x, p.y, 0.0f);
  }
  return mTrans->localPosition();
}

void TweenPosition_LX::SetValue(const host::Vec3& v) {
  Cache();
  host::Vec3 target = v;
  // With from (0, 5, 0), to (10, 5, 0) and the object at y 7, x is tweened while y stays 7 instead
  // of jumping to 5. The comparison is exact, so ends that differ by a rounding error count as
  // different.
  if (ignoreEqualFields) {
    const host::Vec3 now = value();
    if (from.x == to.x) target.x = now.x;
    if (from.y == to.y) target.y = now.y;
    // A rectangle's anchored value has no z of its own to hold.
    if (from.z == to.z && !mRect) target.z = now.z;
  }
  if (worldSpace) mTrans->SetPosition(target);
  else if (mRect) mRect->SetAnchoredPosition(host::Vec2(target.x, target.y));
  else mTrans->SetLocalPosition(target);
}

// From 0 to 10, a factor of 1.1 gives 0 × -0.1 + 10 × 1.1 = 11.
void TweenPosition_LX::OnUpdate(float factor, bool) { SetValue(from * (1.0f - factor) + to * factor); }

TweenPosition_LX* TweenPosition_LX::Begin(host::Object& go, float newDuration, const host::Vec3& pos) {
  TweenPosition_LX* t = UITweener_LX::Begin<TweenPosition_LX>(go, newDuration);
  return PassTo(t, pos);
}

TweenPosition_LX* TweenPosition_LX::Begin(host::Object& go, float newDuration, const host::Vec3& pos, bool inWorld) {
  TweenPosition_LX* t = UITweener_LX::Begin<TweenPosition_LX>(go, newDuration);
  // Must come before PassTo: the start is read through value(), which picks its space by this
  // flag.
  if (t) t->worldSpace = inWorld;
  return PassTo(t, pos);
}

}  // namespace Tavrel::Lumbrix
