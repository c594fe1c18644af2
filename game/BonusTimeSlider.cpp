/*
 * Copies the timer's remaining bonus ratio into the slider on the same object on every Update; if
 * either one is missing, Start logs a warning and Update leaves the slider alone.
 */
#include "game/BonusTimeSlider.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "game/TimeBarController.h"

HOST_DEFINE_TYPE(BonusTimeSlider, "BonusTimeSlider")

void BonusTimeSlider::Describe(host::TypeBuilder<BonusTimeSlider>& t) {
  t.Field("mainTimer", &BonusTimeSlider::mainTimer);
}

void BonusTimeSlider::Start() {
  _slider = gameObject().GetComponent<host::Slider>();
  if (!_slider) host::log::Warning("BonusTimeSlider on '{}' has no slider to drive", gameObject().name);
  if (!mainTimer) host::log::Warning("BonusTimeSlider on '{}' has no timer to follow", gameObject().name);
}

void BonusTimeSlider::Update() {
  if (_slider && mainTimer) _slider->SetValue(mainTimer->GetRemainingBonusTimeRatio());
}
