#pragma once
// Sprite: what a UI image shows, a picture or a part of one. A value, compared by what it shows;
// a sprite without a picture is "none" (an image with none draws its plain colour).
//
// The sub-rectangle is in picture pixels, x from the left and y from the TOP (the picture's row
// order); with none the whole picture is used.
//
// Content form: null, {"resource": "Sprites/Check"}, or {"resource": "Sprites/Atlas",
// "rect": [x, y, width, height]}.

#include <optional>

#include "engine/content/Resources.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Rect.h"

namespace host {

class Sprite {
 public:
  Sprite() = default;
  Sprite(AssetRef<Picture> picture);  // the whole picture
  Sprite(AssetRef<Picture> picture, const Rect& pixelRect);

  AssetRef<Picture> picture;
  std::optional<Rect> pixelRect;

  explicit operator bool() const { return picture != nullptr; }
  // The shown part in picture pixels (the whole picture without a sub-rectangle; empty for none).
  Rect rect() const;
  float width() const { return rect().width; }
  float height() const { return rect().height; }
  // Texture coordinates of a point of the sprite given as 0..1 from its bottom-left corner:
  // u from the picture's left, v from its top row (pictures are stored top row first).
  Vec2 UvAt(const Vec2& normalized) const;

  friend bool operator==(const Sprite& a, const Sprite& b) {
    return a.picture == b.picture && a.pixelRect == b.pixelRect;
  }
  static const CustomOps& HostCustomOps();
};

}  // namespace host
