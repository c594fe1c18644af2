/*
 * Shapes a progress value into an easing curve. The input is clamped first, so the sine, parabola
 * and bounce formulas only see 0..1, and the chosen case bends it while keeping the ends at 0 and
 * 1.
 */
#include "engine/anim/Easing.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;

// Four parabolic arcs, each reaching 1 at its boundary, so the curve is continuous.
float Bounce(float x) {
  if (x < 0.363636f) return 7.5625f * x * x;
  if (x < 0.727272f) {
    x -= 0.545454f;
    return 7.5625f * x * x + 0.75f;
  }
  if (x < 0.90909f) {
    x -= 0.818181f;
    return 7.5625f * x * x + 0.9375f;
  }
  x -= 0.9545454f;
  return 7.5625f * x * x + 0.984375f;
}

}  // namespace

float Ease(EaseKind kind, float factor, bool steeper) {
  float v = std::clamp(factor, 0.0f, 1.0f);
  switch (kind) {
    case EaseKind::Linear: break;
    case EaseKind::EaseIn:
      v = 1.0f - std::sin(kHalfPi * (1.0f - v));
      if (steeper) v *= v;
      break;
    case EaseKind::EaseOut:
      v = std::sin(kHalfPi * v);
      if (steeper) v = 1.0f - (1.0f - v) * (1.0f - v);
      break;
    case EaseKind::EaseInOut:
      v = v - std::sin(kTwoPi * v) / kTwoPi;
      if (steeper) {
        // Squares the distance from the nearer end, separately in each half: 0.25 from the sine
        // step gives s = -0.5, c = 0.5 and 0.125, while 0.5 stays 0.5.
        const float s = 2.0f * v - 1.0f;
        const float c = 1.0f - std::fabs(s);
        v = (s >= 0.0f ? 1.0f : -1.0f) * (1.0f - c * c) * 0.5f + 0.5f;
      }
      break;
    case EaseKind::BounceIn: v = Bounce(v); break;
    // Mirrors the arcs in both axes, so the small bounces come at the start.
    case EaseKind::BounceOut: v = 1.0f - Bounce(1.0f - v); break;
  }
  return v;
}

}  // namespace host
