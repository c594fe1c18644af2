/*
 * Swings a transform from side to side with one endless coroutine, which ends when the component
 * is gone. Sweep works out an eased angle each frame and SetHeading applies it to the rotation
 * recorded in Start.
 */
#include "game/TitleCraneIdle.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"

HOST_DEFINE_TYPE(TitleCraneIdle, "TitleCraneIdle")

void TitleCraneIdle::Describe(host::TypeBuilder<TitleCraneIdle>& t) {
  t.Field("boom", &TitleCraneIdle::boom)
      .Field("sweepDegrees", &TitleCraneIdle::sweepDegrees)
      .Field("sweepSeconds", &TitleCraneIdle::sweepSeconds)
      .Field("pauseSeconds", &TitleCraneIdle::pauseSeconds);
}

void TitleCraneIdle::Start() {
  if (!boom) {
    host::log::Warning("TitleCraneIdle on '{}' has no boom to turn", gameObject().name);
    return;
  }
  // Recorded before the routine starts: each heading is applied to this base, so the angles do not
  // add up from frame to frame.
  startRotation_ = boom->localRotation();
  StartRoutine(Sweep(host::Ref<TitleCraneIdle>(this)));
}

void TitleCraneIdle::SetHeading(float degrees) {
  heading_ = degrees;
  if (boom) boom->SetLocalRotation(startRotation_ * host::AngleAxisDegrees(degrees, {0, 1, 0}));
}

// Eased sweeps between -sweepDegrees and +sweepDegrees, resting at each end.
host::Routine TitleCraneIdle::Sweep(host::Ref<TitleCraneIdle> self) {
  float from = 0.0f;
  float to = self->sweepDegrees;
  float seconds = self->sweepSeconds * 0.5f;  // the first leg starts from the middle
  for (;;) {
    float elapsed = 0.0f;
    while (self && elapsed < seconds) {
      elapsed += host::Time::deltaTime();
      const float k = seconds > 0.0f ? std::fmin(elapsed / seconds, 1.0f) : 1.0f;
      // Smoothstep, with zero speed at both ends of a leg: k = 0.25 gives about 0.156 and k = 0.5
      // gives 0.5.
      const float eased = k * k * (3.0f - 2.0f * k);
      self->SetHeading(from + (to - from) * eased);
      co_yield host::NextFrame();
    }
    if (!self) co_return;
    co_yield host::WaitForSeconds(self->pauseSeconds);
    if (!self) co_return;
    // With 35 degrees the legs run 0 to 35, 35 to -35, -35 to 35; from the second on they cover
    // twice the angle and so take the full time.
    from = to;
    to = -to;
    seconds = self->sweepSeconds;
  }
}
