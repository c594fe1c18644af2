/*
 * Registers the concrete tweens with the host; their base is left out because it is abstract and
 * cannot be created.
 */
#include "engine/core/TypeInfo.h"
#include "kit/tweens/TweenAlpha_LX.h"
#include "kit/tweens/TweenPosition_LX.h"
#include "kit/tweens/TweenScale_LX.h"
#include "kit/tweens/UITweener_LX.h"

namespace Tavrel::Lumbrix {

void RegisterKitTweenTypes() {
  host::RegisterType<TweenAlpha_LX>();
  host::RegisterType<TweenPosition_LX>();
  host::RegisterType<TweenScale_LX>();
}

}  // namespace Tavrel::Lumbrix
