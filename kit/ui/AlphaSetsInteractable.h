#pragma once
// AlphaSetsInteractable: a group catches touches exactly while it can be seen. Every frame the
// group on the same object blocks touches and is interactable when its alpha is above 0, however
// little, and neither once it is 0.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/CanvasGroup.h"

namespace Tavrel::Lumbrix::UI {

class AlphaSetsInteractable : public host::Component {
  HOST_COMPONENT(AlphaSetsInteractable)

 public:
  static void Describe(host::TypeBuilder<AlphaSetsInteractable>& b);

  host::Ref<host::CanvasGroup> canvasGroup;

  void Start() override;
  // After every Update and routine of the frame, so a fade that reaches 0 this frame (from a
  // tween on any object, in any order) stops touches before the next frame's input.
  void LateUpdate() override;
};

}  // namespace Tavrel::Lumbrix::UI
