#pragma once
// TweenPosition_LX: moves the object. The value is the world position with worldSpace; else, on
// a UI object (one with a RectTransform), its anchoredPosition as (x, y, 0), and otherwise its
// local position. With ignoreEqualFields an axis whose from and to are equal is left where it is,
// so a tween authored for one axis does not pin the others.

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "kit/tweens/UITweener_LX.h"

namespace host {
class RectTransform;
}

namespace Tavrel::Lumbrix {

class TweenPosition_LX : public UITweener_LX {
  HOST_COMPONENT(TweenPosition_LX)

 public:
  static void Describe(host::TypeBuilder<TweenPosition_LX>& b);

  host::Vec3 from{0.0f};
  host::Vec3 to{0.0f};
  bool ignoreEqualFields = false;
  bool worldSpace = false;

  host::Vec3 value();
  void SetValue(const host::Vec3& v);
  host::Vec3 position() { return value(); }
  void SetPosition(const host::Vec3& v) { SetValue(v); }
  void SetCurrentValueToStart() { SetValue(from); }
  void SetCurrentValueToEnd() { SetValue(to); }

  // worldSpace keeps its value.
  static TweenPosition_LX* Begin(host::Object& go, float duration, const host::Vec3& pos);
  // worldSpace is set before the current value is taken as `from`.
  static TweenPosition_LX* Begin(host::Object& go, float duration, const host::Vec3& pos, bool worldSpace);

  void SetStartToCurrentValue() override { from = value(); }
  void SetEndToCurrentValue() override { to = value(); }

  void Awake() override;

 protected:
  // from × (1 − factor) + to × factor, unclamped: an overshooting curve carries it past the ends.
  void OnUpdate(float factor, bool isFinished) override;

 private:
  void Cache();

  bool mCached = false;
  host::Ref<host::Transform> mTrans;
  host::Ref<host::RectTransform> mRect;
};

}  // namespace Tavrel::Lumbrix
