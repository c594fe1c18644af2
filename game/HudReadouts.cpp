/*
 * Turns the timer's remaining time and the job's pay into label text on each update. Both labels
 * look for a Text on their own object in Start when none is set, and Update does nothing while the
 * label or its source is absent.
 */
#include "game/HudReadouts.h"

#include <cmath>

#include "engine/core/Object.h"
#include "game/LevelController.h"
#include "game/LevelOutcome.h"
#include "game/Money.h"
#include "game/PlayerData.h"
#include "game/TimeBarController.h"

HOST_DEFINE_TYPE(TimeLeftLabel, "TimeLeftLabel")
HOST_DEFINE_TYPE(JobPayLabel, "JobPayLabel")

void TimeLeftLabel::Describe(host::TypeBuilder<TimeLeftLabel>& t) {
  t.Field("timer", &TimeLeftLabel::timer).Field("label", &TimeLeftLabel::label);
}

std::string TimeLeftLabel::Format(float secondsLeft) {
  // Rounding up before the split keeps minutes and seconds in step: 59.2 becomes 60 and reads
  // 1:00, 61.2 reads 1:02. Zero and negative times read 0:00.
  const int whole = secondsLeft > 0.0f ? static_cast<int>(std::ceil(secondsLeft)) : 0;
  const int seconds = whole % 60;
  return std::to_string(whole / 60) + (seconds < 10 ? ":0" : ":") + std::to_string(seconds);
}

void TimeLeftLabel::Start() {
  if (!label) label = gameObject().GetComponent<host::Text>();
}

void TimeLeftLabel::Update() {
  if (label && timer) label->text = Format(timer->remainingGameTime);
}

void JobPayLabel::Describe(host::TypeBuilder<JobPayLabel>& t) {
  t.Field("levelController", &JobPayLabel::levelController)
      .Field("label", &JobPayLabel::label)
      .Field("okColor", &JobPayLabel::okColor)
      .Field("warnColor", &JobPayLabel::warnColor);
}

void JobPayLabel::Start() {
  if (!label) label = gameObject().GetComponent<host::Text>();
}

void JobPayLabel::Update() {
  const LevelController* lc = levelController.get();
  if (!label || !lc) return;
  // The pay as the level's outcome reckons it (truncated, saturated).
  const std::int32_t pay = JobPay(lc->levelHours, WageOfRank(PlayerData::rankWages, PlayerData::currentRank));
  if (pay != shownPay_ || label->text.empty()) {  // the text is rebuilt only when the pay changes
    shownPay_ = pay;
    label->text = "Job pays\n" + Money::FormatC0(pay);
  }
  // Set on each update, since the damage can change while the pay does not. The second test keeps
  // a job that pays 0 from warning before any damage is done.
  label->color = lc->damageDone >= pay && lc->damageDone > 0 ? warnColor : okColor;
}
