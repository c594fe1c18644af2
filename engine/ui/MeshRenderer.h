#pragma once
// MeshRenderer: draws its object as a solid box. The box has its own size and centre in the
// object's local space, so the object's transform (rotation, lossy scale) places it in the world.
// The front end shades it with the scene's light; `color` with alpha below 1 draws see-through.

#include "engine/content/Resources.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"

namespace host {

class MeshRenderer : public Component {
  HOST_COMPONENT(MeshRenderer)

 public:
  static void Describe(TypeBuilder<MeshRenderer>& b);

  Vec3 size{1.0f, 1.0f, 1.0f};    // box edge lengths in local units
  Vec3 center{0.0f, 0.0f, 0.0f};  // box centre in local units
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  AssetRef<Picture> mainTexture;  // optional: drawn on every face, tinted by color
  // Metres one tile of mainTexture spans, laid across the world's ground plane (a ground, a road);
  // 0: the picture once on every face.
  float textureTiling = 0.0f;

  // The unit box (-0.5..0.5 on each axis) to world matrix: the object's transform, then center
  // and size.
  Mat4 BoxToWorldMatrix() const;
  // The box centre in the world.
  Vec3 WorldCenter() const;
};

}  // namespace host
