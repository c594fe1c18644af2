#pragma once
// RawImage: a whole picture (a downloaded ad, a rendered texture) drawn in its rectangle through
// uvRect, the part of the picture shown, normalised 0..1 with (0, 0) at the picture's bottom-left.

#include "engine/content/Resources.h"
#include "engine/ui/Graphic.h"

namespace host {

class RawImage : public Graphic {
  HOST_COMPONENT(RawImage)

 public:
  static void Describe(TypeBuilder<RawImage>& b);

  AssetRef<Picture> texture;
  Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};

  void BuildTriangles(std::vector<UiVertex>& out, float groupAlpha) const override;
};

}  // namespace host
