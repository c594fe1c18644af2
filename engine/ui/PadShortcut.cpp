/*
 * Turns the configured button name into a key once in Awake; Update then submits the widget on the
 * same object in the frame that key goes down.
 */
#include "engine/ui/PadShortcut.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/ui/NavigationGroup.h"
#include "engine/ui/Selectable.h"

namespace host {

HOST_DEFINE_TYPE(PadShortcut, "PadShortcut")

void PadShortcut::Describe(TypeBuilder<PadShortcut>& b) { b.Field("button", &PadShortcut::button); }

void PadShortcut::Awake() {
  const std::optional<Key> k = KeyFromName(button);
  if (!k || !IsGamepadKey(*k)) {
    log::Error("PadShortcut on '{}': '{}' is not a gamepad button; the shortcut does nothing", gameObject().name, button);
    return;
  }
  key_ = *k;
}

void PadShortcut::Update() {
  // Key::Count means no key: a name Awake rejects leaves key_ at that initial value.
  if (key_ == Key::Count || !Input::GetKeyDown(key_)) return;
  Selectable* widget = gameObject().GetComponent<Selectable>();
  if (!widget || !NavigationGroup::CanReach(*widget) || NavigationGroup::Live()) return;
  widget->OnSubmit();
}

}  // namespace host
