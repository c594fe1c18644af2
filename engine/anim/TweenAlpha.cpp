/*
 * Fades one alpha value found on the tween's own object. Reads and writes go through Cache and
 * then test the targets in the same order, so both reach the same one.
 */
#include "engine/anim/TweenAlpha.h"

#include <algorithm>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/scene/SpriteRenderer.h"

namespace host {

HOST_DEFINE_TYPE(TweenAlpha, "TweenAlpha")

void TweenAlpha::Describe(TypeBuilder<TweenAlpha>& b) {
  b.Base<Tween>().Field("from", &TweenAlpha::from).Field("to", &TweenAlpha::to);
}

void TweenAlpha::Cache() {
  // Looked up again only when a cached target has gone.
  if (cached_ && (group_ || graphic_ || sprite_)) return;
  // While one target lives there is no new lookup, so a CanvasGroup added later goes unnoticed.
  // With no target at all, the lookup repeats on each call.
  cached_ = true;
  group_ = Ref<CanvasGroup>(gameObject().GetComponent<CanvasGroup>());
  graphic_ = Ref<Graphic>(gameObject().GetComponent<Graphic>());
  sprite_ = Ref<SpriteRenderer>(gameObject().GetComponent<SpriteRenderer>());
}

float TweenAlpha::value() {
  Cache();
  if (CanvasGroup* g = group_.get()) return g->alpha;
  if (Graphic* g = graphic_.get()) return g->color.a;
  if (SpriteRenderer* s = sprite_.get()) return s->color.a;
  return 1.0f;
}

void TweenAlpha::SetValue(float alpha) {
  Cache();
  if (CanvasGroup* g = group_.get()) g->alpha = alpha;
  else if (Graphic* gr = graphic_.get()) gr->color.a = alpha;
  else if (SpriteRenderer* s = sprite_.get()) s->color.a = alpha;
}

void TweenAlpha::OnUpdate(float factor, bool) { SetValue(from + std::clamp(factor, 0.0f, 1.0f) * (to - from)); }

TweenAlpha* TweenAlpha::Begin(Object& go, float newDuration, float alpha) {
  TweenAlpha* t = Tween::Begin<TweenAlpha>(go, newDuration);
  // PassTo reads the current alpha as the start; with duration 0 it applies the end at once,
  // without announcing a finish.
  return PassTo(t, alpha);
}

}  // namespace host
