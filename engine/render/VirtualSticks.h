#pragma once
// VirtualSticks: the two on-screen sticks for mouse and touch, in the lower corners of the screen.
// The left stick reads across and up, the right stick up (the game names the axes they drive). A
// pointer that goes down on (or near) a stick holds it until it goes up; the knob follows
// the pointer up to the stick's radius, and the offset over the radius is the axis value, -1..1.
// Letting go springs it back to 0. Positions are pixels from the left and from the bottom.
//
// No SDL here: the front end turns mouse and finger events into pointer calls.

#include <cstdint>
#include <limits>

#include "engine/core/Math.h"

namespace host {

class VirtualSticks {
 public:
  using PointerId = std::int64_t;
  static constexpr PointerId kNoPointer = std::numeric_limits<PointerId>::min();

  struct Stick {
    Vec2 centre{0.0f};
    float radius = 1.0f;
    Vec2 value{0.0f};  // -1..1 each, inside the unit circle
    PointerId pointer = kNoPointer;
    bool verticalOnly = false;
    bool held() const { return pointer != kNoPointer; }
  };

  VirtualSticks();

  // Places the sticks for a screen of this many pixels; held sticks stay held.
  void Layout(int screenWidth, int screenHeight);
  // True when the pointer took a stick (it then belongs to that stick until PointerUp).
  bool PointerDown(PointerId pointer, const Vec2& position);
  void PointerMove(PointerId pointer, const Vec2& position);
  void PointerUp(PointerId pointer);
  void ReleaseAll();
  // True when a stick is held by this pointer.
  bool Holds(PointerId pointer) const {
    return pointer != kNoPointer && (left_.pointer == pointer || right_.pointer == pointer);
  }

  float leftX() const { return left_.value.x; }
  float leftY() const { return left_.value.y; }
  float rightY() const { return right_.value.y; }
  const Stick& left() const { return left_; }
  const Stick& right() const { return right_; }

  // How far from a stick's centre, in radii, a press still takes it (thumbs land loosely).
  static constexpr float kGrabRadii = 1.5f;

 private:
  static void Follow(Stick& s, const Vec2& position);
  Stick left_;
  Stick right_;
};

}  // namespace host
