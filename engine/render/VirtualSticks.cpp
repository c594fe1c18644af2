/*
 * Turns pointer positions into stick values. Layout places both sticks, PointerDown ties a pointer
 * to the nearest free stick in reach, and PointerMove and PointerUp find that stick by the stored
 * id. Layout leaves values alone, so a held stick keeps its old reading until its pointer moves.
 */
#include "engine/render/VirtualSticks.h"

#include <algorithm>

namespace host {

VirtualSticks::VirtualSticks() {
  right_.verticalOnly = true;
  Layout(1280, 720);
}

void VirtualSticks::Layout(int screenWidth, int screenHeight) {
  const float w = static_cast<float>(std::max(screenWidth, 1));
  const float h = static_cast<float>(std::max(screenHeight, 1));
  // Sized by the short side so a thumb covers the same share on a phone and a monitor; on a
  // narrow screen the two sticks shrink rather than overlap.
  const float shortSide = std::min(w, h);
  const float margin = 0.05f * shortSide;
  float radius = std::clamp(0.13f * shortSide, 24.0f, 220.0f);
  // Three margins and four radii must fit the width: at 100 x 100 the floor of 24 drops to (100 -
  // 15) / 4 = 21.25.
  radius = std::max(1.0f, std::min(radius, (w - 3.0f * margin) / 4.0f));
  left_.radius = right_.radius = radius;
  left_.centre = Vec2(margin + radius, margin + radius);
  right_.centre = Vec2(w - margin - radius, margin + radius);
}

bool VirtualSticks::PointerDown(PointerId pointer, const Vec2& position) {
  // One pointer may not hold both sticks, and kNoPointer is what marks a stick free.
  if (pointer == kNoPointer || left_.pointer == pointer || right_.pointer == pointer) return false;
  Stick* best = nullptr;
  float bestDistance = 0.0f;
  for (Stick* s : {&left_, &right_}) {
    if (s->held()) continue;
    const float d = glm::length(position - s->centre);
    if (d <= kGrabRadii * s->radius && (!best || d < bestDistance)) {
      best = s;
      bestDistance = d;
    }
  }
  if (!best) return false;
  best->pointer = pointer;
  Follow(*best, position);
  return true;
}

void VirtualSticks::PointerMove(PointerId pointer, const Vec2& position) {
  for (Stick* s : {&left_, &right_})
    if (s->held() && s->pointer == pointer) Follow(*s, position);
}

void VirtualSticks::PointerUp(PointerId pointer) {
  for (Stick* s : {&left_, &right_})
    if (s->held() && s->pointer == pointer) {
      s->pointer = kNoPointer;
      s->value = Vec2(0.0f);
    }
}

void VirtualSticks::ReleaseAll() {
  for (Stick* s : {&left_, &right_}) {
    s->pointer = kNoPointer;
    s->value = Vec2(0.0f);
  }
}

void VirtualSticks::Follow(Stick& s, const Vec2& position) {
  Vec2 v = (position - s.centre) / s.radius;
  // Dropped before measuring, so sideways drift cannot shrink y: (3, 0.8) gives (0, 0.8).
  if (s.verticalOnly) v.x = 0.0f;
  const float length = glm::length(v);
  // Keeps the direction: (3, 4) becomes (0.6, 0.8).
  if (length > 1.0f) v /= length;
  s.value = v;
}

}  // namespace host
