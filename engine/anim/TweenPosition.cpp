/*
 * Moves an object in one of three spaces: world, anchored UI position or local. Reading and
 * writing choose the space by the same tests, so a value read can be written back.
 */
#include "engine/anim/TweenPosition.h"

#include "engine/ui/RectTransform.h"

namespace host {

HOST_DEFINE_TYPE(TweenPosition, "TweenPosition")

void TweenPosition::Describe(TypeBuilder<TweenPosition>& b) {
  b.Base<Tween>()
      .Field("from", &TweenPosition::from)
      .Field("to", &TweenPosition::to)
      .Field("worldSpace", &TweenPosition::worldSpace);
}

RectTransform* TweenPosition::rect() {
  // Without a RectTransform the reference stays empty, so the lookup repeats on each call.
  if (!cached_ || !rect_) {
    cached_ = true;
    rect_ = Ref<RectTransform>(gameObject().GetComponent<RectTransform>());
  }
  return rect_.get();
}

Vec3 TweenPosition::value() {
  if (worldSpace) return transform().position();
  if (RectTransform* r = rect()) {
    const Vec2 p = r->anchoredPosition();
    return Vec3(p.x, p.y, 0.0f);
  }
  return transform().localPosition();
}

void TweenPosition::SetValue(const Vec3& v) {
  if (worldSpace) transform().SetPosition(v);
  else if (RectTransform* r = rect()) r->SetAnchoredPosition(Vec2(v.x, v.y));
  else transform().SetLocalPosition(v);
}

// From 0 to 10, a factor of 1.1 gives 11.
void TweenPosition::OnUpdate(float factor, bool) { SetValue(from * (1.0f - factor) + to * factor); }

TweenPosition* TweenPosition::Begin(Object& go, float newDuration, const Vec3& position, bool inWorld) {
  TweenPosition* t = Tween::Begin<TweenPosition>(go, newDuration);
  // Set before PassTo, which reads the start position through value() and so needs the right
  // space.
  if (t) t->worldSpace = inWorld;
  return PassTo(t, position);
}

}  // namespace host
