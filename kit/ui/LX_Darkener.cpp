/*
 * Drives one alpha tween forward to darken and in reverse to clear. The tween comes from content
 * alone, with no lookup on the object; when it is unset, both calls just log a warning.
 */
#include "kit/ui/LX_Darkener.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace Tavrel::Lumbrix::UI {

HOST_DEFINE_TYPE(LX_Darkener, "LX_Darkener")

void LX_Darkener::Describe(host::TypeBuilder<LX_Darkener>& b) {
  b.Field("tween", &LX_Darkener::tween)
      .Message("Darken", &LX_Darkener::Darken)
      .Message("UnDarken", &LX_Darkener::UnDarken);
}

void LX_Darkener::Darken() {
  if (tween) tween->PlayForward();
  else host::log::Warning("LX_Darkener on '{}' has no tween", gameObject().name);
}

void LX_Darkener::UnDarken() {
  if (tween) tween->PlayReverse();
  else host::log::Warning("LX_Darkener on '{}' has no tween", gameObject().name);
}

}  // namespace Tavrel::Lumbrix::UI
