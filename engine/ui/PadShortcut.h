#pragma once
// PadShortcut: a gamepad button that presses the widget on the same object during play, the way
// a tap would (a play screen's grab button on A). It works only while the pad could reach the
// widget (NavigationGroup::CanReach: shown, usable, not covered) and while no panel listens to the
// pad (NavigationGroup::Live), so a menu's A never also presses what lies behind it.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/input/Input.h"

namespace host {

class PadShortcut : public Component {
  HOST_COMPONENT(PadShortcut)

 public:
  static void Describe(TypeBuilder<PadShortcut>& b);

  std::string button = "GamepadA";  // a key name of a pad button (Input.h: GamepadA, GamepadY, ...)

  void Awake() override;
  void Update() override;

 private:
  Key key_ = Key::Count;
};

}  // namespace host
