/*
 * Fades one drawing target of the object between two opacities. The first read or write looks up
 * the components and keeps them; from then on each update turns the factor into an opacity and
 * writes it through SetValue, where a canvas group wins over the rest. Begin readies a tween
 * through the base class, then hands the wanted opacity to PassTo.
 */
#include "kit/tweens/TweenAlpha_LX.h"

#include <algorithm>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/ui/RawImage.h"
#include "engine/scene/SpriteRenderer.h"
#include "engine/ui/Text.h"

namespace Tavrel::Lumbrix {

HOST_DEFINE_TYPE(TweenAlpha_LX, "TweenAlpha_LX")

void TweenAlpha_LX::Describe(host::TypeBuilder<TweenAlpha_LX>& b) {
  b.Base<UITweener_LX>().Field("from", &TweenAlpha_LX::from).Field("to", &TweenAlpha_LX::to);
}

void TweenAlpha_LX::Cache() {
  if (mCached) return;
  // Set before the lookups and whatever they find, so a component added after the first use is not
  // noticed.
  mCached = true;
  host::Object& go = gameObject();
  mSr = go.GetComponent<host::SpriteRenderer>();
  mImg = go.GetComponent<host::Image>();
  mText = go.GetComponent<host::Text>();
  mRaw = go.GetComponent<host::RawImage>();
  mCanvas = go.GetComponent<host::CanvasGroup>();
  if (!mSr) mMat = go.GetComponent<host::MeshRenderer>();
}

float TweenAlpha_LX::value() {
  Cache();
  if (mCanvas) return mCanvas->alpha;
  if (mSr) return mSr->color.a;
  if (mImg) return mImg->color.a;
  if (mText) return mText->color.a;
  if (mRaw) return mRaw->color.a;
  if (mMat) return mMat->color.a;
  return 1.0f;
}

void TweenAlpha_LX::SetValue(float alpha) {
  Cache();
  if (mCanvas) mCanvas->alpha = alpha;
  else if (mSr) mSr->color.a = alpha;
  else if (mMat) mMat->color.a = alpha;
  else if (mImg) mImg->color.a = alpha;
  else if (mRaw) mRaw->color.a = alpha;
  else if (mText) mText->color.a = alpha;
}

// From 1 to 0, a factor of 0.25 gives 0.75, and an overshoot of 1.2 is clamped to 1 and gives 0.
void TweenAlpha_LX::OnUpdate(float factor, bool) { SetValue(from + std::clamp(factor, 0.0f, 1.0f) * (to - from)); }

TweenAlpha_LX* TweenAlpha_LX::Begin(host::Object& go, float newDuration, float alpha) {
  TweenAlpha_LX* t = UITweener_LX::Begin<TweenAlpha_LX>(go, newDuration);
  return PassTo(t, alpha);
}

}  // namespace Tavrel::Lumbrix
