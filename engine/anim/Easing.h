#pragma once
// Easing shapes shared by the UI toolkit's tweens and the kit's: the factor 0..1 in, the shaped
// factor out. Single-precision constants, so eased values match the authored look to the last bit.

namespace host {

// The order and values both tween families use for their easing methods.
enum class EaseKind { Linear = 0, EaseIn = 1, EaseOut = 2, EaseInOut = 3, BounceIn = 4, BounceOut = 5 };

// factor is clamped to 0..1 first; steeper sharpens the three ease shapes.
float Ease(EaseKind kind, float factor, bool steeper);

}  // namespace host
