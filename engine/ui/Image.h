#pragma once
// Image: a sprite (or, with none, its plain colour) in its rectangle. A Filled image shows only
// part of itself: fillAmount 0..1 of it, growing from fillOrigin along fillMethod:
//   Horizontal  origin 0 left, 1 right
//   Vertical    origin 0 bottom, 1 top
//   Radial360   origin 0 bottom, 1 right, 2 top, 3 left; the angle sweeps about the centre,
//               clockwise unless fillClockwise is off (angles are taken over the rectangle as
//               if it were square, so 1/8 reaches a corner).
// preserveAspect fits the sprite's proportions inside the rectangle, centred on the pivot's
// side as the pivot lies.

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace host {

class Image : public Graphic {
  HOST_COMPONENT(Image)

 public:
  enum class ImageType : std::int32_t { Simple, Filled };  // "Type" is taken by Component::Type()
  enum class FillMethod : std::int32_t { Horizontal, Vertical, Radial360 };

  static void Describe(TypeBuilder<Image>& b);

  Sprite sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);  // clamped to 0..1

  // A sprite shown in place of `sprite` while set (a button's sprite swap); none to clear.
  const Sprite& overrideSprite() const { return overrideSprite_; }
  void SetOverrideSprite(const Sprite& s) { overrideSprite_ = s; }
  // What is drawn: the override when there is one, else the sprite.
  const Sprite& activeSprite() const { return overrideSprite_ ? overrideSprite_ : sprite; }

  // The local rectangle the sprite is drawn in (the rectangle, or its aspect fit).
  Rect drawRect() const;
  void BuildTriangles(std::vector<UiVertex>& out, float groupAlpha) const override;

 private:
  float fillAmount_ = 1.0f;
  Sprite overrideSprite_;
};

EnumInfo HostEnumInfo(Image::ImageType*);
EnumInfo HostEnumInfo(Image::FillMethod*);

}  // namespace host
