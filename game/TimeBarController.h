#pragma once
// TimeBarController: the level clock and its bar. It keeps the remaining time of a timed level,
// shows it as a bar that empties, marks where the bonus window closes, and pauses and resumes the
// game. Life: idle → armed (SetTimer) → filling while the countdown runs (StartTimerFillUp) →
// running (StartTime, from the countdown's end) → stopped by time-out or PauseTimeDontChangeScale.
// All times are seconds of scaled time.

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

class TimerCountdown;

class TimeBarController : public host::Component {
  HOST_COMPONENT(TimeBarController)
 public:
  static void Describe(host::TypeBuilder<TimeBarController>& t);

  // ---- scene ----
  host::Ref<TimerCountdown> countdown;
  host::Ref<host::Slider> timeBar;                // value 0..1
  host::Ref<host::RectTransform> bonusPipTransform;
  host::Vec3 showPos{0.0f};  // anchored position (x, y) of the bar when shown
  host::Vec3 hidePos{0.0f};  // ... and when hidden
  float timerFillAnimLength = 3.0f;  // seconds the bar takes to fill at the level start

  // ---- state ----
  float timeToFill = 2.5f;  // length of the fill animation in progress
  float fillTimer = 0.0f;
  bool startFilling = false;
  bool barFilled = true;  // the bar shows the remaining time
  float totalGameTime = 0.0f;
  float remainingGameTime = 0.0f;  // not clamped: the last frame may leave it slightly below 0
  float bonusTimeCutoff = 0.0f;    // remaining time at which the bonus window closes
  bool runTime = false;
  bool paused = false;
  bool pauseStateOnPauseButtonPress = false;
  bool runTimeStatOnPauseButtonPress = false;
  float timeScaleOnPauseButtonPress = 0.0f;
  host::Ref<host::RectTransform> timerRect;  // own rectangle, taken when it starts

  // Arms the clock for a limit of maxTime seconds whose first bonusTime seconds are the bonus
  // window, and places the bonus marker.
  void SetTimer(float maxTime, float bonusTime);
  void ShowTimer();
  void HideTimer();
  // Fills the bar over timerFillAnimLength seconds and starts the countdown.
  void StartTimerFillUp();
  // Fills the bar over `length` seconds, without a countdown.
  void FillBar(float length);

  virtual void PauseTime();
  // Stops the clock but leaves the time scale alone (a completed level keeps playing).
  virtual void PauseTimeDontChangeScale();
  // Remaining share of the limit (0 while no limit is set).
  virtual float GetRemainingTimeRatio();
  // While the bar fills, how far it has filled; then the share of the bonus window left (negative
  // once it has closed; 0 when there is no window).
  virtual float GetRemainingBonusTimeRatio();
  virtual void StartTime();

  // Pause and resume buttons: resuming restores exactly what the pause saved, time scale included.
  void PauseButton_OnClick();
  void Unpause_OnClick();

  void Start() override;
  void Update() override;

 private:
  void MoveTo(const host::Vec3& position);
};
