/*
 * Draws the uvRect part of a texture as one quad over the object's rectangle, adding nothing when
 * there is no RectTransform.
 */
#include "engine/ui/RawImage.h"

#include "engine/ui/RectTransform.h"

namespace host {

HOST_DEFINE_TYPE(RawImage, "RawImage")

void RawImage::Describe(TypeBuilder<RawImage>& b) {
  b.Base<Graphic>().Field("texture", &RawImage::texture).Field("uvRect", &RawImage::uvRect);
}

void RawImage::BuildTriangles(std::vector<UiVertex>& out, float groupAlpha) const {
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  rt->Sync();
  // Texture coordinates run from the picture's top row (see Sprite::UvAt).
  const float u0 = uvRect.xMin(), u1 = uvRect.xMax();
  // uvRect grows upwards but v grows downwards: y 0.25 with height 0.5 gives vBottom 0.75, vTop
  // 0.25.
  const float vBottom = 1.0f - uvRect.yMin(), vTop = 1.0f - uvRect.yMax();
  const Vec2 uv[4] = {{u0, vBottom}, {u0, vTop}, {u1, vTop}, {u1, vBottom}};
  AppendQuad(out, rt->rect(), uv, DrawColor(groupAlpha));
}

}  // namespace host
