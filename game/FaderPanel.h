#pragma once
// FaderPanel: the full-screen panel every scene change fades through. Its alpha tween runs from
// clear (the tween's start) to opaque black (its end); while the panel covers the screen its
// image catches touches, so nothing behind it can be pressed mid-fade.

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/RawImage.h"
#include "engine/anim/TweenAlpha.h"

class FaderPanel : public host::Component {
  HOST_COMPONENT(FaderPanel)
 public:
  static void Describe(host::TypeBuilder<FaderPanel>& t);

  // ---- taken when it starts, from the same object ----
  host::Ref<host::TweenAlpha> tweenAlpha;
  host::Ref<host::RawImage> _image;

  // Opaque black at once, with no fade.
  void SetToBlack();
  // Opaque to clear over _duration seconds (the tween's clock); touches pass through 0.2 seconds
  // of scaled time later.
  void FadeIn(float _duration);
  // Clear to opaque over _duration seconds, catching touches from now on. A panel that is
  // already opaque is left alone.
  void FadeToBlack(float _duration);

  void Start() override;

 private:
  // Runs the tween over _duration seconds, forward (to black) or in reverse (to clear), from the
  // beginning of that direction.
  void fade(bool forward, float _duration);
  // Start() may not have run yet when another component's Start asks for a fade.
  void TakeParts();
};
