#pragma once
// LineRenderer: a polyline in the world (cables, guides). Points are world positions when
// useWorldSpace is set, else local to the object's transform. The width runs from startWidth at
// the first point to endWidth at the last, in metres, along the line's length; the front end
// draws it as a flat ribbon turned towards the camera.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"

namespace host {

class LineRenderer : public Component {
  HOST_COMPONENT(LineRenderer)

 public:
  static void Describe(TypeBuilder<LineRenderer>& b);

  std::vector<Vec3> positions{Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 1.0f)};
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  bool useWorldSpace = true;

  int positionCount() const { return static_cast<int>(positions.size()); }
  // Grows with points at the origin or drops points from the end; a negative count is logged
  // and treated as 0.
  void SetPositionCount(int count);
  // An index outside 0..positionCount-1 is logged and changes nothing.
  void SetPosition(int index, const Vec3& position);
  // An index outside the line is logged and reads as the origin.
  Vec3 GetPosition(int index) const;
  // Replaces every point (the count follows).
  void SetPositions(const std::vector<Vec3>& points);

  // Point i in world space, whatever useWorldSpace says (index as for GetPosition).
  Vec3 WorldPosition(int index) const;
  // Width at a fraction 0..1 of the line's length.
  float WidthAt(float fraction) const;
};

}  // namespace host
