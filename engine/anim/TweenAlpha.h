#pragma once
// TweenAlpha: fades what the object draws. The target, looked up once on the object: its
// CanvasGroup (the whole subtree), else its Graphic's colour alpha, else a SpriteRenderer's; the
// colour's other channels stay. With none of them it reads 1 and writes nothing.

#include "engine/anim/Tween.h"

namespace host {

class CanvasGroup;
class Graphic;
class SpriteRenderer;

class TweenAlpha : public Tween {
  HOST_COMPONENT(TweenAlpha)

 public:
  static void Describe(TypeBuilder<TweenAlpha>& b);

  float from = 1.0f;
  float to = 1.0f;

  float value();
  void SetValue(float alpha);

  // Fades go's alpha from where it is to `alpha` over duration seconds (Tween::Begin).
  static TweenAlpha* Begin(Object& go, float duration, float alpha);

  void SetStartToCurrentValue() override { from = value(); }
  void SetEndToCurrentValue() override { to = value(); }

 protected:
  // from + (factor clamped to 0..1) × (to − from): alphas do not overshoot.
  void OnUpdate(float factor, bool isFinished) override;

 private:
  void Cache();
  bool cached_ = false;
  Ref<CanvasGroup> group_;
  Ref<Graphic> graphic_;
  Ref<SpriteRenderer> sprite_;
};

}  // namespace host
