#include "engine/input/AxisControl.h"

#include <algorithm>
#include <cmath>

namespace host {

float RampTowards(float value, float target, float dt, float rampSeconds) {
  if (rampSeconds <= 0.0f) return target;
  const float step = std::max(0.0f, dt) / rampSeconds;
  if (value < target) return std::min(target, value + step);
  return std::max(target, value - step);
}

float ShapeStick(float raw) {
  const float r = std::clamp(std::fabs(raw), 0.0f, 1.0f);
  if (r <= kStickDeadZone) return 0.0f;
  const float s = (r - kStickDeadZone) / (1.0f - kStickDeadZone);
  // Half linear, half cubic: a third of the way out gives about a fifth of full speed.
  const float shaped = 0.5f * s + 0.5f * s * s * s;
  return raw < 0.0f ? -shaped : shaped;
}

}  // namespace host
