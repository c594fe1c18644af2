#include "engine/scene/MeshShapeParts.h"

#include <algorithm>
#include <cmath>

namespace host::shapes {
namespace {
constexpr float kPi = 3.14159265358979f;
}  // namespace

Mat4 Block(const Vec3& centre, const Vec3& size) {
  return glm::scale(glm::translate(Mat4(1.0f), centre), glm::max(size, Vec3(0.0f)));
}

Mat4 Beam(const Vec3& a, const Vec3& b, float thickness) {
  const Vec3 d = b - a;
  const float length = glm::length(d);
  Mat4 m(1.0f);
  if (!(length > 1e-6f)) return glm::translate(m, a) * glm::scale(m, Vec3(0.0f));
  // Turn +Y onto the beam's direction.
  const Vec3 y = d / length;
  const Vec3 helper = std::abs(y.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
  const Vec3 x = glm::normalize(glm::cross(helper, y));
  const Vec3 z = glm::cross(x, y);
  m[0] = Vec4(x * thickness, 0.0f);
  m[1] = Vec4(y * length, 0.0f);
  m[2] = Vec4(z * thickness, 0.0f);
  m[3] = Vec4((a + b) * 0.5f, 1.0f);
  return m;
}

void Disc(const Vec3& centre, int axis, float radius, float thickness, int slabs, std::vector<Mat4>& out) {
  slabs = std::max(slabs, 2);
  // Each slab is a little wider than its share of the rim, closing the notches between them; its
  // corners then reach past its half-length, so the half-length is cut back to keep them in.
  const float spread = std::tan(kPi / (2.0f * static_cast<float>(slabs))) * 1.04f;
  const float half = std::max(radius, 0.0f) / std::sqrt(1.0f + spread * spread);
  // Slabs are laid out round +Y, then +Y is turned onto the axis.
  Mat4 toAxis(1.0f);
  if (axis == 0) toAxis = glm::rotate(Mat4(1.0f), -0.5f * kPi, Vec3(0, 0, 1));
  else if (axis == 2) toAxis = glm::rotate(Mat4(1.0f), 0.5f * kPi, Vec3(1, 0, 0));
  const Mat4 base = glm::translate(Mat4(1.0f), centre) * toAxis;
  const Vec3 slab(2.0f * half, std::max(thickness, 0.0f), 2.0f * half * spread);
  for (int i = 0; i < slabs; ++i) {
    const float angle = kPi * static_cast<float>(i) / static_cast<float>(slabs);
    out.push_back(glm::scale(base * glm::rotate(Mat4(1.0f), angle, Vec3(0, 1, 0)), slab));
  }
}

Frame::Frame(const Vec3& size) {
  if (size.z > size.x) {
    along = 2;
    across = 0;
  }
  length = size[along];
  width = size[across];
  height = size.y;
}

Vec3 Frame::At(float a, float y, float c) const {
  Vec3 p(0.0f, y, 0.0f);
  p[along] = a;
  p[across] = c;
  return p;
}

Mat4 Frame::BlockAt(float a, float y, float c, float sizeAlong, float sizeUp, float sizeAcross) const {
  return Block(At(a, y, c), At(sizeAlong, sizeUp, sizeAcross));
}

}  // namespace host::shapes
