/*
 * Dresses a level-chooser button from the level's state and answers taps on a locked one. SetPins
 * picks the pin pictures, shows or hides the lock and, for a mastered level, replaces the button's
 * own pictures. OnPointerClick later relies on the lock's visibility that SetPins left behind.
 */
#include "game/LevelButton.h"

#include "engine/core/Object.h"
#include "engine/anim/TweenScale.h"

HOST_DEFINE_TYPE(LevelButton, "LevelButton")

void LevelButton::Describe(host::TypeBuilder<LevelButton>& t) {
  t.Field("levelName", &LevelButton::levelName)
      .Field("noDamagePin", &LevelButton::noDamagePin)
      .Field("timeBonusPin", &LevelButton::timeBonusPin)
      .Field("thisButton", &LevelButton::thisButton)
      .Field("buttonText", &LevelButton::buttonText)
      .Field("noDamage_locked", &LevelButton::noDamage_locked)
      .Field("noDamage_incomplete", &LevelButton::noDamage_incomplete)
      .Field("noDamage_completed", &LevelButton::noDamage_completed)
      .Field("timeBonus_locked", &LevelButton::timeBonus_locked)
      .Field("timeBonus_incomplete", &LevelButton::timeBonus_incomplete)
      .Field("timeBonus_completed", &LevelButton::timeBonus_completed)
      .Field("levelCompleteSprite_normal", &LevelButton::levelCompleteSprite_normal)
      .Field("levelCompleteSprite_pressed", &LevelButton::levelCompleteSprite_pressed)
      .Field("lockIcon", &LevelButton::lockIcon);
}

void LevelButton::SetPins(bool unlocked, bool damage, bool time, bool noTime, bool mastered) {
  // A locked level shows locked pins whatever its stored bonuses say.
  if (noDamagePin) {
    noDamagePin->sprite = !unlocked ? noDamage_locked : damage ? noDamage_completed : noDamage_incomplete;
  }
  if (timeBonusPin) {
    timeBonusPin->sprite = !unlocked ? timeBonus_locked : time ? timeBonus_completed : timeBonus_incomplete;
  }
  // Nothing here switches the pin on again, so a later call with noTime false would leave it
  // hidden.
  if (noTime && timeBonusPin) timeBonusPin->gameObject().SetActive(false);
  if (lockIcon) lockIcon->SetActive(!unlocked);
  // The mastered look is only ever put on: a later call with mastered false does not bring the
  // earlier pictures or label colour back.
  if (!mastered) return;
  if (thisButton) {
    thisButton->highlightedSprite = host::Sprite();
    thisButton->pressedSprite = levelCompleteSprite_pressed;
    thisButton->selectedSprite = host::Sprite();
    thisButton->disabledSprite = host::Sprite();
    if (host::Image* face = thisButton->image()) face->sprite = levelCompleteSprite_normal;
  }
  if (buttonText) buttonText->color = host::Color(1.0f, 1.0f, 1.0f, 1.0f);
}

void LevelButton::OnPointerClick(host::PointerEventData&) {
  // An interactable button is left to its own click handling; the tween needs both a button that
  // is not interactable and a lock that is visible.
  if (!thisButton || thisButton->interactable || !lockIcon || !lockIcon->activeInHierarchy()) return;
  if (host::TweenScale* shake = lockIcon->GetComponent<host::TweenScale>()) {
    // Rewinding first makes a quick second tap play the whole shake again, even while the first is
    // still running.
    shake->ResetToBeginning();
    shake->PlayForward();
  }
}
