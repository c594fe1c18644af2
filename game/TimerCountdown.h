#pragma once
// TimerCountdown: the overlay before a timed level's clock starts. It tells the player how much
// time they have, then counts "3", "2", "1", "GO!" a second each, and only then runs
// countdownEndEvent (wired to TimeBarController::StartTime). Meanwhile the blocker covers the
// screen so the controls cannot be touched. Its waits are scaled time: pausing freezes it.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/anim/TweenScale.h"
#include "engine/ui/UiEvent.h"

class TimerCountdown : public host::Component {
  HOST_COMPONENT(TimerCountdown)
 public:
  static void Describe(host::TypeBuilder<TimerCountdown>& t);

  // ---- taken when it starts, from the same object ----
  host::Ref<host::TweenScale> tweenScale;
  host::Ref<host::Text> text;
  // ---- scene ----
  host::Ref<host::Image> blocker;  // full-screen, with an alpha tween on its object
  host::UiEvent<> countdownEndEvent;

  // "You have 1 minute and 30 seconds" for 90: whole minutes and whole seconds of `time`.
  static std::string Announcement(float time);

  // Announces `time` seconds and runs the countdown; the clock starts 6.5 seconds later.
  void StartCountdown(float time);

  void Start() override;

 private:
  static host::Routine Countdown(host::Ref<TimerCountdown> self, std::string announcement);
  void TakeParts();
  void Show(const std::string& line, float seconds);
  void SetBlocking(bool on);

  host::RoutineHandle routine_{};
};
