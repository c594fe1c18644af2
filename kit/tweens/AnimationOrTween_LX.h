#pragma once
// Shared vocabulary of the kit's tweens and the controls that drive them. Only Direction is read
// by the tweens themselves; the conditions and triggers are declared here for the controls.

#include <cstdint>

#include "engine/core/TypeInfo.h"

namespace Tavrel::Lumbrix::AnimationOrTween_LX {

enum class Direction : std::int32_t { Reverse = -1, Toggle = 0, Forward = 1 };

enum class EnableCondition : std::int32_t { DoNothing = 0, EnableThenPlay = 1, IgnoreDisabledState = 2 };

enum class DisableCondition : std::int32_t { DisableAfterReverse = -1, DoNotDisable = 0, DisableAfterForward = 1 };

enum class Trigger : std::int32_t {
  OnClick = 0,
  OnHover = 1,
  OnPress = 2,
  OnHoverTrue = 3,
  OnHoverFalse = 4,
  OnPressTrue = 5,
  OnPressFalse = 6,
  OnActivate = 7,
  OnActivateTrue = 8,
  OnActivateFalse = 9,
  OnDoubleClick = 10,
  OnSelect = 11,
  OnSelectTrue = 12,
  OnSelectFalse = 13,
};

// Editor names, so a component field of these types can be bound from content.
inline host::EnumInfo HostEnumInfo(Direction*) { return {{{"Reverse", -1}, {"Toggle", 0}, {"Forward", 1}}}; }
inline host::EnumInfo HostEnumInfo(EnableCondition*) {
  return {{{"DoNothing", 0}, {"EnableThenPlay", 1}, {"IgnoreDisabledState", 2}}};
}
inline host::EnumInfo HostEnumInfo(DisableCondition*) {
  return {{{"DisableAfterReverse", -1}, {"DoNotDisable", 0}, {"DisableAfterForward", 1}}};
}
inline host::EnumInfo HostEnumInfo(Trigger*) {
  return {{{"OnClick", 0},
           {"OnHover", 1},
           {"OnPress", 2},
           {"OnHoverTrue", 3},
           {"OnHoverFalse", 4},
           {"OnPressTrue", 5},
           {"OnPressFalse", 6},
           {"OnActivate", 7},
           {"OnActivateTrue", 8},
           {"OnActivateFalse", 9},
           {"OnDoubleClick", 10},
           {"OnSelect", 11},
           {"OnSelectTrue", 12},
           {"OnSelectFalse", 13}}};
}

}  // namespace Tavrel::Lumbrix::AnimationOrTween_LX
