/*
 * Registers the sprite's fields by name and builds the matrix that carries its unit quad into the
 * world.
 */
#include "engine/scene/SpriteRenderer.h"

#include "engine/core/Object.h"

namespace host {

HOST_DEFINE_TYPE(SpriteRenderer, "SpriteRenderer")

void SpriteRenderer::Describe(TypeBuilder<SpriteRenderer>& b) {
  b.Field("picture", &SpriteRenderer::picture)
      .Field("color", &SpriteRenderer::color)
      .Field("size", &SpriteRenderer::size)
      .Field("billboard", &SpriteRenderer::billboard);
}

Mat4 SpriteRenderer::QuadToWorldMatrix(const Quat& cameraRotation) const {
  const Mat4 quadScale = glm::scale(Mat4(1.0f), Vec3(size.x, size.y, 1.0f));
  if (!billboard) return transform().localToWorldMatrix() * quadScale;
  const Vec3 s = transform().lossyScale();
  // Applied right to left: size, the object's lossy scale, the camera's turn, then position.
  // Scaling after the turn could skew the quad.
  return glm::translate(Mat4(1.0f), transform().position()) * glm::mat4_cast(cameraRotation) *
         glm::scale(Mat4(1.0f), Vec3(s.x, s.y, 1.0f)) * quadScale;
}

}  // namespace host
