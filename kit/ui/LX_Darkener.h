#pragma once
// LX_Darkener: a darkening layer that only fades; it leaves touches to whatever it covers.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "kit/tweens/TweenAlpha_LX.h"

namespace Tavrel::Lumbrix::UI {

class LX_Darkener : public host::Component {
  HOST_COMPONENT(LX_Darkener)

 public:
  static void Describe(host::TypeBuilder<LX_Darkener>& b);

  host::Ref<TweenAlpha_LX> tween;

  void Darken();
  void UnDarken();
};

}  // namespace Tavrel::Lumbrix::UI
