/*
 * Edits and reads a polyline's points, logging a bad count or index and carrying on, and works out
 * world positions and interpolated widths.
 */
#include "engine/scene/LineRenderer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace host {

HOST_DEFINE_TYPE(LineRenderer, "LineRenderer")

void LineRenderer::Describe(TypeBuilder<LineRenderer>& b) {
  b.Field("positions", &LineRenderer::positions)
      .Field("startWidth", &LineRenderer::startWidth)
      .Field("endWidth", &LineRenderer::endWidth)
      .Field("color", &LineRenderer::color)
      .Field("useWorldSpace", &LineRenderer::useWorldSpace);
}

void LineRenderer::SetPositionCount(int count) {
  if (count < 0) {
    log::Error("LineRenderer on '{}': position count {} is negative; using 0", gameObject().name, count);
    count = 0;
  }
  positions.resize(static_cast<std::size_t>(count), Vec3(0.0f));
}

void LineRenderer::SetPosition(int index, const Vec3& position) {
  // On an empty line every index is rejected, and the logged range reads 0..-1.
  if (index < 0 || index >= positionCount()) {
    log::Error("LineRenderer on '{}': SetPosition index {} is outside 0..{}; nothing set", gameObject().name, index,
               positionCount() - 1);
    return;
  }
  positions[static_cast<std::size_t>(index)] = position;
}

Vec3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) {
    log::Error("LineRenderer on '{}': GetPosition index {} is outside 0..{}", gameObject().name, index,
               positionCount() - 1);
    return Vec3(0.0f);
  }
  return positions[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPositions(const std::vector<Vec3>& points) { positions = points; }

Vec3 LineRenderer::WorldPosition(int index) const {
  const Vec3 p = GetPosition(index);
  // A bad index yields GetPosition's zero vector, which is still transformed for a local line, so
  // the result is then the object's own position and not the world origin.
  return useWorldSpace ? p : transform().TransformPoint(p);
}

float LineRenderer::WidthAt(float fraction) const {
  // Clamping stops the width running past either end value. From 0.1 to 0.5, a fraction of 0.25
  // gives 0.2, and 1.5 gives 0.5.
  const float t = std::clamp(fraction, 0.0f, 1.0f);
  return startWidth + (endWidth - startWidth) * t;
}

}  // namespace host
