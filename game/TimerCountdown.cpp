/*
 * Plays the countdown as a coroutine that StartCountdown launches and routine_ keeps hold of. The
 * announcement is built up front; each line then goes through Show, which swaps the text and
 * replays the scale tween for as long as the line stays up. Blocking is switched on before the
 * first wait and off just before the end event fires.
 */
#include "game/TimerCountdown.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/anim/TweenAlpha.h"

HOST_DEFINE_TYPE(TimerCountdown, "TimerCountdown")

namespace {
// One a second after the announcement; the clock starts as "GO!" goes.
constexpr const char* kBeats[] = {"3", "2", "1", "GO!"};
}  // namespace

void TimerCountdown::Describe(host::TypeBuilder<TimerCountdown>& t) {
  t.Field("tweenScale", &TimerCountdown::tweenScale)
      .Field("text", &TimerCountdown::text)
      .Field("blocker", &TimerCountdown::blocker)
      .Field("countdownEndEvent", &TimerCountdown::countdownEndEvent);
}

void TimerCountdown::Start() { TakeParts(); }

void TimerCountdown::TakeParts() {
  // Looks up just the references that are still empty, so parts set by content are kept.
  // StartCountdown calls this too, as it may run before Start.
  if (!tweenScale) tweenScale = gameObject().GetComponent<host::TweenScale>();
  if (!text) text = gameObject().GetComponent<host::Text>();
}

std::string TimerCountdown::Announcement(float time) {
  // Fractions of a second are dropped: 125.7 gives m = 2 and s = 5, so "You have 2 minutes and 5
  // seconds".
  const int m = static_cast<int>(std::floor(time / 60.0f));
  const int s = static_cast<int>(std::floor(time - 60.0f * static_cast<float>(m)));
  const std::string seconds = std::to_string(s) + (s <= 1 ? " second" : " seconds");
  const std::string minutes = std::to_string(m) + (m <= 1 ? " minute" : " minutes");
  if (m < 1) return "You have " + seconds;
  if (s == 0) return "You have " + minutes;
  return "You have " + minutes + " and " + seconds;
}

void TimerCountdown::StartCountdown(float time) {
  TakeParts();
  // A second countdown replaces the first rather than racing it to the end event.
  if (routine_) StopRoutine(routine_);
  routine_ = StartRoutine(Countdown(host::Ref<TimerCountdown>(this), Announcement(time)));
}

void TimerCountdown::SetBlocking(bool on) {
  if (!blocker) return;
  host::TweenAlpha* fade = blocker->gameObject().GetComponent<host::TweenAlpha>();
  if (on) {
    if (fade) fade->PlayForward();
    // The flag switches at once while the alpha fades, so touches are stopped from the start of
    // the fade-in and let through from the start of the fade-out.
    blocker->raycastTarget = true;
  } else {
    blocker->raycastTarget = false;
    if (fade) fade->PlayReverse();
  }
}

void TimerCountdown::Show(const std::string& line, float seconds) {
  if (text) text->text = line;
  if (!tweenScale) return;
  tweenScale->duration = seconds;
  // Rewinding first makes the same tween play again for each line.
  tweenScale->ResetToBeginning();
  tweenScale->PlayForward();
}

host::Routine TimerCountdown::Countdown(host::Ref<TimerCountdown> self, std::string announcement) {
  self->SetBlocking(true);
  co_yield host::WaitForSeconds(0.5f);
  if (!self) co_return;
  self->Show(announcement, 2.0f);
  co_yield host::WaitForSeconds(2.0f);
  // The waits add up to 0.5 + 2 + 4 × 1 = 6.5 seconds; another beat would delay the clock by one
  // more second.
  for (const char* beat : kBeats) {
    if (!self) co_return;
    self->Show(beat, 1.0f);
    co_yield host::WaitForSeconds(1.0f);
  }
  if (!self) co_return;
  self->SetBlocking(false);
  // Cleared before the event, so a listener that starts a new countdown does not stop the routine
  // it is called from, and its new handle is not wiped afterwards.
  self->routine_ = {};
  self->countdownEndEvent.InvokeFrom(self.get());
}
