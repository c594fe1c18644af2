#pragma once
// Rect: an axis-aligned rectangle by its lower-left corner and size (x and y grow to the right
// and upwards, as screen pixels and canvas units do). Content form: {"x": 0, "y": 0, "width": 1,
// "height": 1}, members left out keeping their defaults.

#include <algorithm>

#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"

namespace host {

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}
  static Rect MinMax(const Vec2& min, const Vec2& max) { return Rect(min.x, min.y, max.x - min.x, max.y - min.y); }

  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vec2 min() const { return Vec2(x, y); }
  Vec2 max() const { return Vec2(x + width, y + height); }
  Vec2 size() const { return Vec2(width, height); }
  Vec2 center() const { return Vec2(x + width * 0.5f, y + height * 0.5f); }
  // Edges count as inside, so two touching rectangles both claim their shared edge.
  bool Contains(const Vec2& p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  // The overlap of two rectangles; an empty one (zero size) when they do not meet.
  Rect Intersect(const Rect& o) const {
    const Vec2 lo = glm::max(min(), o.min());
    const Vec2 hi = glm::max(lo, glm::min(max(), o.max()));
    return MinMax(lo, hi);
  }

  friend bool operator==(const Rect&, const Rect&) = default;
  static const CustomOps& HostCustomOps();
};

}  // namespace host
