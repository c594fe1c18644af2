/*
 * Moves one coordinate of a transform as a tween plays. OnUpdate blends the two end values and
 * hands the result to SetValue, which writes the world position, the local position or the
 * anchored rectangle. Both Begin overloads obtain the tween from the base and finish through
 * PassTo.
 */
#include "game/TweenX.h"

#include "engine/ui/RectTransform.h"

HOST_DEFINE_TYPE(TweenX, "TweenX")

void TweenX::Describe(host::TypeBuilder<TweenX>& b) {
  b.Base<host::Tween>()
      .Field("from", &TweenX::from)
      .Field("to", &TweenX::to)
      .Field("worldSpace", &TweenX::worldSpace);
}

void RegisterTweenXType() { host::RegisterType<TweenX>(); }

void TweenX::Awake() { mRect = gameObject().GetComponent<host::RectTransform>(); }

host::Transform& TweenX::target() {
  if (!mTrans) mTrans = &transform();
  return *mTrans;
}

float TweenX::value() { return worldSpace ? target().position().x : target().localPosition().x; }

void TweenX::SetValue(float x) {
  host::Transform& t = target();
  host::RectTransform* rect = mRect.get();
  // World space wins over anchoring: the position is then written directly even for an anchored
  // rectangle.
  if (!rect || !rect->isAnchored() || worldSpace) {
    if (worldSpace) {
      host::Vec3 p = t.position();
      p.x = x;
      t.SetPosition(p);
    } else {
      host::Vec3 p = t.localPosition();
      p.x = x;
      t.SetLocalPosition(p);
    }
    return;
  }
  // The call takes a shift, not a target: going from a local x of 40 to 100 passes 60.
  rect->MoveWithAnchors(host::Vec2(x - t.localPosition().x, 0.0f));
}

void TweenX::OnUpdate(float factor, bool) { SetValue(from * (1.0f - factor) + to * factor); }

TweenX* TweenX::Begin(host::Object& go, float newDuration, float pos) {
  TweenX* t = host::Tween::Begin<TweenX>(go, newDuration);
  return PassTo(t, pos);
}

TweenX* TweenX::Begin(host::Object& go, float newDuration, float pos, bool inWorld) {
  TweenX* t = host::Tween::Begin<TweenX>(go, newDuration);
  if (t) t->worldSpace = inWorld;
  return PassTo(t, pos);
}
