/*
 * Keeps a level's clock and slider through two separate steps in Update, a fill animation and the
 * fall of the remaining time, both fed by the frame's delta time. SetTimer has to come before
 * StartTimerFillUp, which passes the stored limit on to the countdown; StartTime then lets the
 * time run. The flag barFilled decides what the slider shows: the fill while it is false, the
 * remaining share once it is true. The pause methods set flags that Update reads on its next run.
 */
#include "game/TimeBarController.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "game/TimerCountdown.h"

HOST_DEFINE_TYPE(TimeBarController, "TimeBarController")

namespace {
// Where the bonus marker goes when the window covers the whole limit: far off the bar.
constexpr float kPipOffBar = 5000.0f;
}  // namespace

void TimeBarController::Describe(host::TypeBuilder<TimeBarController>& t) {
  t.Field("countdown", &TimeBarController::countdown)
      .Field("timeBar", &TimeBarController::timeBar)
      .Field("bonusPipTransform", &TimeBarController::bonusPipTransform)
      .Field("showPos", &TimeBarController::showPos)
      .Field("hidePos", &TimeBarController::hidePos)
      .Field("timerFillAnimLength", &TimeBarController::timerFillAnimLength)
      .Message("ShowTimer", &TimeBarController::ShowTimer)
      .Message("HideTimer", &TimeBarController::HideTimer)
      .Message("StartTimerFillUp", &TimeBarController::StartTimerFillUp)
      .Message("StartTime", &TimeBarController::StartTime)
      .Message("PauseTime", &TimeBarController::PauseTime)
      .Message("PauseTimeDontChangeScale", &TimeBarController::PauseTimeDontChangeScale)
      .Message("PauseButton_OnClick", &TimeBarController::PauseButton_OnClick)
      .Message("Unpause_OnClick", &TimeBarController::Unpause_OnClick);
}

void TimeBarController::Start() {
  timerRect = gameObject().GetComponent<host::RectTransform>();
  if (timeBar) timeBar->SetValue(0.0f);
}

void TimeBarController::SetTimer(float maxTime, float bonusTime) {
  totalGameTime = remainingGameTime = maxTime;
  // The cutoff is measured in remaining time: a limit of 90 with a bonus of 30 gives 60, so the
  // window closes when 60 seconds are left.
  bonusTimeCutoff = maxTime - bonusTime;
  // Fetched here as well as in Start, so the marker can be placed even when the clock is armed
  // before Start has run.
  if (!timerRect) timerRect = gameObject().GetComponent<host::RectTransform>();
  if (!bonusPipTransform) return;
  float x = kPipOffBar;
  if (bonusTimeCutoff > 0.0f && totalGameTime > 0.0f) {
    const float width = timerRect ? timerRect->rect().width : 0.0f;
    // With a width of 300, a limit of 90 and a cutoff of 60 the marker lands at x = 200, the same
    // two thirds that the slider shows when the window closes.
    x = width * bonusTimeCutoff / totalGameTime;
  }
  bonusPipTransform->SetAnchoredPosition(host::Vec2(x, 0.0f));
}

void TimeBarController::MoveTo(const host::Vec3& position) {
  if (!timerRect) timerRect = gameObject().GetComponent<host::RectTransform>();
  if (!timerRect) {
    host::log::Warning("TimeBarController on '{}' has no rectangle to move", gameObject().name);
    return;
  }
  timerRect->SetAnchoredPosition(host::Vec2(position.x, position.y));
}

void TimeBarController::ShowTimer() { MoveTo(showPos); }
void TimeBarController::HideTimer() { MoveTo(hidePos); }

void TimeBarController::StartTimerFillUp() {
  fillTimer = 0.0f;
  timeToFill = timerFillAnimLength;
  barFilled = false;
  startFilling = true;
  // runTime is not touched here, so the limit does not begin to run down with the fill; the
  // countdown takes the value for its announcement.
  if (countdown) countdown->StartCountdown(totalGameTime);
  else host::log::Warning("TimeBarController on '{}' has no countdown; the clock will not start", gameObject().name);
}

void TimeBarController::FillBar(float length) {
  fillTimer = 0.0f;
  timeToFill = length;
  barFilled = false;
  startFilling = true;
}

void TimeBarController::StartTime() {
  paused = false;
  runTime = true;
  host::Time::SetTimeScale(1.0f);
}

void TimeBarController::PauseTime() {
  paused = true;
  runTime = false;
  host::Time::SetTimeScale(0.0f);
}

void TimeBarController::PauseTimeDontChangeScale() {
  paused = true;
  runTime = false;
}

void TimeBarController::PauseButton_OnClick() {
  // The three values must be saved before PauseTime overwrites them. A clock that was not running
  // yet, as during the countdown, therefore stays stopped after resuming.
  pauseStateOnPauseButtonPress = paused;
  runTimeStatOnPauseButtonPress = runTime;
  timeScaleOnPauseButtonPress = host::Time::timeScale();
  PauseTime();
}

void TimeBarController::Unpause_OnClick() {
  paused = pauseStateOnPauseButtonPress;
  runTime = runTimeStatOnPauseButtonPress;
  host::Time::SetTimeScale(timeScaleOnPauseButtonPress);
}

float TimeBarController::GetRemainingTimeRatio() {
  // An unarmed clock has no limit to divide by; it reads as empty rather than NaN.
  if (totalGameTime <= 0.0f) return 0.0f;
  return remainingGameTime / totalGameTime;
}

float TimeBarController::GetRemainingBonusTimeRatio() {
  if (!barFilled) return timeToFill > 0.0f ? fillTimer / timeToFill : 1.0f;
  const float window = totalGameTime - bonusTimeCutoff;
  if (window <= 0.0f) return 0.0f;  // no bonus window at all
  // With a limit of 90 and a cutoff of 60 the window is 30: 75 seconds left gives 0.5, 60 gives 0
  // and 45 gives -0.5.
  return (remainingGameTime - bonusTimeCutoff) / window;
}

void TimeBarController::Update() {
  const float dt = host::Time::deltaTime();
  if (startFilling) {
    fillTimer += dt;
    // A fill length of zero counts as complete on the first frame instead of being divided by.
    float shown = timeToFill > 0.0f ? fillTimer / timeToFill : 1.0f;
    if (timeBar) {
      timeBar->SetValue(shown);
      // The slider's own reading decides when the fill is done; without a slider the plain ratio
      // does, so the fill still ends.
      shown = timeBar->value();
    }
    if (shown >= 1.0f) {
      fillTimer = 0.0f;
      barFilled = true;
      startFilling = false;
    }
  }
  if (runTime) {
    remainingGameTime -= dt;
    // Time-out clears runTime but leaves paused as it was, unlike the pause methods, which change
    // both.
    if (remainingGameTime <= 0.0f) runTime = false;
  }
  // Comes after the clock step so the slider shows this frame's time. In the frame a fill ends, it
  // already replaces the full bar with the remaining share.
  if (barFilled && timeBar) timeBar->SetValue(GetRemainingTimeRatio());
}
