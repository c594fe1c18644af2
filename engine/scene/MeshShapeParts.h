#pragma once
// The pieces the procedural shapes are made of, each a unit box (-0.5..0.5) to shape-space matrix.
// Shape space is the shape's own box, centred on the origin; every piece keeps inside the sizes it
// is given, so a shape that keeps its pieces' sizes inside its box stays inside it.

#include <vector>

#include "engine/core/Math.h"

namespace host::shapes {

// An axis-aligned block of `size` centred at `centre` (a negative size counts as zero).
Mat4 Block(const Vec3& centre, const Vec3& size);

// A beam of square section `thickness` from a to b, its centre line running from end to end.
Mat4 Beam(const Vec3& a, const Vec3& b, float thickness);

// A round disc about the axis `axis` (0 x, 1 y, 2 z) made of `slabs` slabs turned round it
// (2 * slabs sides), reaching `radius` from its centre at most, `thickness` along the axis.
void Disc(const Vec3& centre, int axis, float radius, float thickness, int slabs, std::vector<Mat4>& out);

// The horizontal frame of a box that has a length: `along` is its longer horizontal axis (x or z,
// x on a tie), `across` the other one; y stays up. Shapes that have a front put it at +along.
struct Frame {
  int along = 0, across = 2;
  float length = 0.0f, width = 0.0f, height = 0.0f;

  explicit Frame(const Vec3& size);
  // A point given as distance along, height and distance across.
  Vec3 At(float a, float y, float c) const;
  // A block given by its centre and size in the same order.
  Mat4 BlockAt(float a, float y, float c, float sizeAlong, float sizeUp, float sizeAcross) const;
};

}  // namespace host::shapes
