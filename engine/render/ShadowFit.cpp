#include "engine/render/ShadowFit.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

// Edges of the view move in these steps, so a slightly larger box gives the same view.
constexpr float kExtentStep = 4.0f;
// Depth room past the box on both sides: casters just outside it still land in the map.
constexpr float kDepthMargin = 20.0f;

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

ShadowFit FitSunShadow(Vec3 lo, Vec3 hi, Vec3 sunDirection, int mapSize) {
  if (!Finite(lo) || !Finite(hi)) lo = hi = Vec3(0.0f);
  const Vec3 a = glm::min(lo, hi), b = glm::max(lo, hi);
  const float length = glm::length(sunDirection);
  const Vec3 sun = std::isfinite(length) && length > 1e-6f ? sunDirection / length : Vec3(0.0f, -1.0f, 0.0f);
  // Any up not along the sun; the map's rows then run across it.
  const Vec3 up = std::abs(sun.y) > 0.99f ? Vec3(0.0f, 0.0f, 1.0f) : Vec3(0.0f, 1.0f, 0.0f);
  const Mat4 view = glm::lookAt(Vec3(0.0f), sun, up);

  Vec3 min(1e30f), max(-1e30f);
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner((i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z);
    const Vec3 p = Vec3(view * Vec4(corner, 1.0f));
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  const int texels = std::max(mapSize, 1);
  // A square view (square texels), whole steps across, at least the minimum.
  const float side = std::max({max.x - min.x, max.y - min.y, kMinShadowExtent});
  const float extent = std::ceil(side / kExtentStep) * kExtentStep;
  const float texel = extent / static_cast<float>(texels);
  Vec2 centre((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
  centre = glm::floor(centre / texel) * texel;
  const float half = extent * 0.5f;
  // The view looks down -Z of its own space: near and far are distances along the sun.
  const float nearDistance = -max.z - kDepthMargin;
  const float farDistance = -min.z + kDepthMargin;
  const Mat4 projection = glm::ortho(centre.x - half, centre.x + half, centre.y - half, centre.y + half, nearDistance, farDistance);
  return ShadowFit{projection * view, texel};
}

}  // namespace host
