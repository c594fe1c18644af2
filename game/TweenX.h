#pragma once
// TweenX: slides an object along x only, leaving y and z where they are. The value is the x of
// the world position with worldSpace, else of the local position. A UI object anchored in a
// parent rectangle is moved together with its anchors, so it keeps its new place when the parent
// is resized; timing, easing and playing are those of the UI toolkit's tween base.

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/anim/Tween.h"

namespace host {
class RectTransform;
}

class TweenX : public host::Tween {
  HOST_COMPONENT(TweenX)

 public:
  static void Describe(host::TypeBuilder<TweenX>& b);

  float from = 0.0f;
  float to = 0.0f;
  bool worldSpace = false;

  float value();
  void SetValue(float x);
  float position() { return value(); }
  void SetPosition(float x) { SetValue(x); }
  void SetCurrentValueToStart() { SetValue(from); }
  void SetCurrentValueToEnd() { SetValue(to); }

  // worldSpace keeps its value.
  static TweenX* Begin(host::Object& go, float duration, float pos);
  // worldSpace is set before the current value is taken as `from`.
  static TweenX* Begin(host::Object& go, float duration, float pos, bool worldSpace);

  void SetStartToCurrentValue() override { from = value(); }
  void SetEndToCurrentValue() override { to = value(); }

  void Awake() override;

 protected:
  // from × (1 − factor) + to × factor, unclamped.
  void OnUpdate(float factor, bool isFinished) override;

 private:
  host::Transform& target();

  host::Ref<host::Transform> mTrans;
  host::Ref<host::RectTransform> mRect;
};

// Registers TweenX so content can create it by name. Idempotent.
void RegisterTweenXType();
