/*
 * Registers the box's fields and places the box in the world through its object's transform.
 */
#include "engine/ui/MeshRenderer.h"

#include "engine/core/Object.h"

namespace host {

HOST_DEFINE_TYPE(MeshRenderer, "MeshRenderer")

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& b) {
  b.Field("size", &MeshRenderer::size)
      .Field("center", &MeshRenderer::center)
      .Field("color", &MeshRenderer::color)
      .Field("mainTexture", &MeshRenderer::mainTexture)
      .Field("textureTiling", &MeshRenderer::textureTiling);
}

Mat4 MeshRenderer::BoxToWorldMatrix() const {
  // Applies right to left: scaling comes before the centre offset, so size does not stretch
  // center.
  return transform().localToWorldMatrix() * glm::translate(Mat4(1.0f), center) * glm::scale(Mat4(1.0f), size);
}

Vec3 MeshRenderer::WorldCenter() const { return transform().TransformPoint(center); }

}  // namespace host
