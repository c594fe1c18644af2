#pragma once
// TweenScale_LX: scales the object (its local scale).

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "kit/tweens/UITweener_LX.h"

namespace Tavrel::Lumbrix {

class TweenScale_LX : public UITweener_LX {
  HOST_COMPONENT(TweenScale_LX)

 public:
  static void Describe(host::TypeBuilder<TweenScale_LX>& b);

  host::Vec3 from{1.0f};
  host::Vec3 to{1.0f};

  host::Vec3 value();
  void SetValue(const host::Vec3& v);
  host::Vec3 scale() { return value(); }
  void SetScale(const host::Vec3& v) { SetValue(v); }
  void SetCurrentValueToStart() { SetValue(from); }
  void SetCurrentValueToEnd() { SetValue(to); }

  static TweenScale_LX* Begin(host::Object& go, float duration, const host::Vec3& scale);

  void SetStartToCurrentValue() override { from = value(); }
  void SetEndToCurrentValue() override { to = value(); }

 protected:
  // from × (1 − factor) + to × factor per axis, unclamped: an overshooting curve pops past `to`.
  void OnUpdate(float factor, bool isFinished) override;

 private:
  host::Transform& target();

  host::Ref<host::Transform> mTrans;
};

}  // namespace Tavrel::Lumbrix
