#include "engine/scene/MeshRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/scene/MeshShapeParts.h"
#include "engine/scene/MeshShapesLoads.h"
#include "engine/scene/SiteShapes.h"

namespace host {
namespace {

// A lattice along the local axis `along` of a box of `size`: the chords at the cross-section's
// corners (in the other two axes, u and v), braces round each section, a diagonal per face.
void Lattice(const Vec3& size, bool triangle, float beam, std::vector<Mat4>& out) {
  int along = 0;
  for (int i = 1; i < 3; ++i)
    if (size[i] > size[along]) along = i;
  // Across it: height first (a jib's triangle stands on its base), then the remaining side.
  const int u = along == 1 ? 0 : 1, w = 3 - along - u;
  const float length = size[along];
  const float t = std::clamp(beam, 0.0f, 0.5f * std::min(size[u], size[w]));
  // Corners of the section, the chords' centre lines inset by half a beam.
  const float hu = 0.5f * size[u] - 0.5f * t, hw = 0.5f * size[w] - 0.5f * t;
  // A triangle stands on two chords at the bottom (low u), its third along the top. (On the
  // stack: the window lays every lattice out each frame.)
  const std::array<Vec2, 4> corners = triangle ? std::array<Vec2, 4>{Vec2(-hu, -hw), Vec2(-hu, hw), Vec2(hu, 0.0f), Vec2(0.0f)}
                                               : std::array<Vec2, 4>{Vec2(-hu, -hw), Vec2(-hu, hw), Vec2(hu, hw), Vec2(hu, -hw)};
  const std::size_t n = triangle ? 3 : 4;
  const auto point = [&](const Vec2& c, float s) {
    Vec3 p(0.0f);
    p[along] = s;
    p[u] = c.x;
    p[w] = c.y;
    return p;
  };
  const float width = std::max(std::max(size[u], size[w]), 1e-3f);
  const int sections = std::clamp(static_cast<int>(std::round(length / width)), 1, 200);
  const float step = length / static_cast<float>(sections);
  const float start = -0.5f * length, end = 0.5f * length;
  for (std::size_t k = 0; k < n; ++k) out.push_back(shapes::Beam(point(corners[k], start), point(corners[k], end), t));
  const float brace = 0.7f * t;
  // Section rings sit inside the ends, so no brace stands out past the box.
  const auto ringAt = [&](int s) { return std::clamp(start + step * static_cast<float>(s), start + 0.5f * brace, end - 0.5f * brace); };
  for (int s = 0; s <= sections; ++s) {
    const float at = ringAt(s);
    for (std::size_t k = 0; k < n; ++k) out.push_back(shapes::Beam(point(corners[k], at), point(corners[(k + 1) % n], at), brace));
    if (s == sections) break;
    // Diagonals zig-zag from section to section.
    const float next = ringAt(s + 1);
    for (std::size_t k = 0; k < n; ++k) {
      const bool flip = (s + static_cast<int>(k)) % 2 == 0;
      out.push_back(shapes::Beam(point(corners[k], flip ? at : next), point(corners[(k + 1) % n], flip ? next : at), brace));
    }
  }
}

// An upright cylinder filling a box: slabs turned round the axis (a many-sided body), two rims.
void Cylinder(const Vec3& size, float rim, std::vector<Mat4>& out) {
  constexpr int kSlabs = 8;  // sixteen sides
  const float height = size.y;
  const float radius = 0.5f * std::min(size.x, size.z);
  const float rimOut = std::clamp(rim, 0.0f, 0.3f * radius);
  const float rimHeight = std::min(0.08f * height, 2.0f * rimOut + 0.02f);
  shapes::Disc(Vec3(0.0f), 1, radius - rimOut, height, kSlabs, out);
  if (rimOut > 0.0f) {
    for (float side : {1.0f, -1.0f})
      shapes::Disc(Vec3(0.0f, side * (0.5f * height - 0.5f * rimHeight - 0.04f * height), 0.0f), 1, radius, rimHeight, kSlabs, out);
  }
}

}  // namespace

HOST_DEFINE_TYPE(MeshRenderer, "MeshRenderer")

EnumInfo HostEnumInfo(MeshRenderer::Shape*) {
  return {{{"Box", 0}, {"SquareLattice", 1}, {"TriangleLattice", 2}, {"Cylinder", 3},
           {"HookBlock", 4}, {"Hook", 5}, {"Wheel", 6}, {"Bogie", 7}, {"FlatWagon", 8}, {"Locomotive", 9},
           {"Car", 10}, {"Container", 11}, {"Pallet", 12}, {"Cartons", 13}, {"Girder", 14},
           {"Drum", 15}, {"Eye", 16},
           {"Building", 17}, {"Fence", 18}, {"Cone", 19}, {"Tree", 20}, {"Conifer", 21}}};
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& b) {
  b.Field("size", &MeshRenderer::size)
      .Field("center", &MeshRenderer::center)
      .Field("color", &MeshRenderer::color)
      .Field("trimColor", &MeshRenderer::trimColor)
      .Field("mainTexture", &MeshRenderer::mainTexture)
      .Field("textureTiling", &MeshRenderer::textureTiling)
      .Field("shape", &MeshRenderer::shape)
      .Field("beam", &MeshRenderer::beam)
      .Field("castShadows", &MeshRenderer::castShadows);
}

Mat4 MeshRenderer::BoxToWorldMatrix() const {
  return transform().localToWorldMatrix() * glm::translate(Mat4(1.0f), center) * glm::scale(Mat4(1.0f), size);
}

Vec3 MeshRenderer::WorldCenter() const { return transform().TransformPoint(center); }

std::size_t MeshRenderer::AppendParts(std::vector<Mat4>& out) const {
  if (shape == Shape::Box) {
    out.push_back(BoxToWorldMatrix());
    return out.size();
  }
  const std::size_t first = out.size();
  const Vec3 s = glm::abs(size);
  std::size_t trimFrom = 0;
  // Trim is gathered apart and appended after the body; kept across calls so frames allocate nothing.
  static thread_local std::vector<Mat4> trim;
  trim.clear();
  if (shapes::AppendLoadShape(shape, s, beam, out, trim) || siteshapes::AppendSiteShape(shape, s, beam, out, trim)) {
    trimFrom = out.size();
    out.insert(out.end(), trim.begin(), trim.end());
  } else {
    if (shape == Shape::Cylinder) Cylinder(s, beam, out);
    else Lattice(s, shape == Shape::TriangleLattice, beam, out);
    trimFrom = out.size();
  }
  const Mat4 local = transform().localToWorldMatrix() * glm::translate(Mat4(1.0f), center);
  for (std::size_t i = first; i < out.size(); ++i) out[i] = local * out[i];
  return trimFrom;
}

}  // namespace host
