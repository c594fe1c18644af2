/*
 * Derives a canvas group's touch flags from its alpha once per frame. Start picks the group, and
 * LateUpdate then overwrites both flags, so a value set elsewhere lasts only until the next pass.
 */
#include "kit/ui/AlphaSetsInteractable.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace Tavrel::Lumbrix::UI {

HOST_DEFINE_TYPE(AlphaSetsInteractable, "AlphaSetsInteractable")

void AlphaSetsInteractable::Describe(host::TypeBuilder<AlphaSetsInteractable>& b) {
  b.Field("canvasGroup", &AlphaSetsInteractable::canvasGroup);
}

void AlphaSetsInteractable::Start() {
  // A group set in content stays when the object has none of its own.
  if (auto* group = gameObject().GetComponent<host::CanvasGroup>()) canvasGroup = group;
  if (!canvasGroup) host::log::Warning("AlphaSetsInteractable on '{}' has no canvas group to drive", gameObject().name);
}

void AlphaSetsInteractable::LateUpdate() {
  if (!canvasGroup) return;
  const bool visible = canvasGroup->alpha > 0.0f;
  canvasGroup->blocksRaycasts = visible;
  canvasGroup->interactable = visible;
}

}  // namespace Tavrel::Lumbrix::UI
