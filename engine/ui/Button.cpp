/*
 * Sends pointer clicks and submits through one check, so onClick is raised only while the button
 * is interactable.
 */
#include "engine/ui/Button.h"

namespace host {

HOST_DEFINE_TYPE(Button, "Button")

void Button::Describe(TypeBuilder<Button>& b) {
  b.Base<Selectable>().Field("onClick", &Button::onClick).Message("Press", &Button::Press);
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
  if (!IsInteractable()) return;
  onClick.InvokeFrom(this);
}

}  // namespace host
