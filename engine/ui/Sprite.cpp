/*
 * Works out which pixels of a picture a sprite covers and turns points of the sprite into texture
 * coordinates.
 */
#include "engine/ui/Sprite.h"

namespace host {

Sprite::Sprite(AssetRef<Picture> pic) : picture(std::move(pic)) {}

Sprite::Sprite(AssetRef<Picture> pic, const Rect& r) : picture(std::move(pic)), pixelRect(r) {}

Rect Sprite::rect() const {
  if (!picture) return Rect();
  if (pixelRect) return *pixelRect;
  return Rect(0.0f, 0.0f, static_cast<float>(picture->width), static_cast<float>(picture->height));
}

Vec2 Sprite::UvAt(const Vec2& n) const {
  if (!picture || picture->width <= 0 || picture->height <= 0) return n;
  const Rect r = rect();
  const float w = static_cast<float>(picture->width);
  const float h = static_cast<float>(picture->height);
  // n.y runs up while picture rows run down, hence 1 - n.y: for a 32x32 part at (64, 0) of a
  // 128x64 picture, the corner (0, 0) gives (0.5, 0.5).
  return Vec2((r.x + n.x * r.width) / w, (r.y + (1.0f - n.y) * r.height) / h);
}

const CustomOps& Sprite::HostCustomOps() {
  static const CustomOps ops{"Sprite", [](const void* from, void* to) {
                               *static_cast<Sprite*>(to) = *static_cast<const Sprite*>(from);
                             }};
  return ops;
}

}  // namespace host
