#pragma once
// Button: a push button. A click (press and release over it, see PointerEvents.h) raises onClick
// when the button can be used (Selectable::IsInteractable); a button that cannot be used still
// takes the tap, so it does not fall through to what lies behind, and looks it: its labels dim
// with it (Selectable.h).

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace host {

class Button : public Selectable, public IPointerClickHandler {
  HOST_COMPONENT(Button)

 public:
  static void Describe(TypeBuilder<Button>& b);

  UiEvent<> onClick;

  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit() override { Press(); }
  // Raises onClick as a click would (ignored when the button cannot be used).
  void Press();

 protected:
  bool DimsContentWhenDisabled() const override { return true; }
};

}  // namespace host
