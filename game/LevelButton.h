#pragma once
// LevelButton: one numbered button of the level chooser, with its no-damage and time-bonus pins
// and the look of a mastered level. The chooser sets levelName and calls SetPins once. A locked
// level shows its lock, and a tap on it shakes the lock, so the tap is not met with silence.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

class LevelButton : public host::Component, public host::IPointerClickHandler {
  HOST_COMPONENT(LevelButton)
 public:
  static void Describe(host::TypeBuilder<LevelButton>& t);

  std::string levelName;  // the level this button starts
  // ---- scene ----
  host::Ref<host::Image> noDamagePin;
  host::Ref<host::Image> timeBonusPin;
  host::Ref<host::Button> thisButton;
  host::Ref<host::Text> buttonText;  // the level number
  host::Sprite noDamage_locked, noDamage_incomplete, noDamage_completed;
  host::Sprite timeBonus_locked, timeBonus_incomplete, timeBonus_completed;
  host::Sprite levelCompleteSprite_normal, levelCompleteSprite_pressed;
  host::Ref<host::Object> lockIcon;  // shown while the level is locked; its scale tween plays on a tap

  // Locked levels show locked pins whatever their bonuses; noTime removes the time pin (an
  // untimed level); mastered gives the mastered pictures and a white label, locked or not.
  void SetPins(bool unlocked, bool damage, bool time, bool noTime, bool mastered);

  // A tap on a button that cannot be pressed plays the lock's tween.
  void OnPointerClick(host::PointerEventData& e) override;
};
