#pragma once
// TweenAlpha_LX: fades whatever the object draws with. The target is looked up once, on first
// use, among the object's own components: a canvas group, a sprite renderer, a UI image, text or
// raw image, and (only without a sprite renderer) the colour of its mesh renderer. An object
// with none of them reads 1 and ignores writes.

#include "engine/core/Ref.h"
#include "kit/tweens/UITweener_LX.h"

namespace host {
class CanvasGroup;
class Image;
class MeshRenderer;
class RawImage;
class SpriteRenderer;
class Text;
}  // namespace host

namespace Tavrel::Lumbrix {

class TweenAlpha_LX : public UITweener_LX {
  HOST_COMPONENT(TweenAlpha_LX)

 public:
  static void Describe(host::TypeBuilder<TweenAlpha_LX>& b);

  float from = 1.0f;
  float to = 1.0f;

  // The opacity of the target; only the alpha channel of a colour is read or written.
  float value();
  void SetValue(float alpha);
  float alpha() { return value(); }
  void SetAlpha(float a) { SetValue(a); }

  static TweenAlpha_LX* Begin(host::Object& go, float duration, float alpha);

  void SetStartToCurrentValue() override { from = value(); }
  void SetEndToCurrentValue() override { to = value(); }

 protected:
  // from + (factor clamped to 0..1) × (to − from): opacity never leaves its ends.
  void OnUpdate(float factor, bool isFinished) override;

 private:
  void Cache();

  bool mCached = false;
  host::Ref<host::MeshRenderer> mMat;  // the mesh renderer's colour serves as its material colour
  host::Ref<host::SpriteRenderer> mSr;
  host::Ref<host::Image> mImg;
  host::Ref<host::RawImage> mRaw;
  host::Ref<host::Text> mText;
  host::Ref<host::CanvasGroup> mCanvas;
};

}  // namespace Tavrel::Lumbrix
