#pragma once
// RectMask2D: limits what is drawn and what can be hit below this object to its rectangle (as
// seen on the screen: the axis-aligned bounds of its corners). Scroll views put one on their
// viewport so items scrolled out of view can neither be seen nor tapped.

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Rect.h"

namespace host {

class RectMask2D : public Component {
  HOST_COMPONENT(RectMask2D)

 public:
  // Screen pixels; empty when the object has no RectTransform.
  Rect screenRect() const;
};

}  // namespace host
