/*
 * Builds the triangles of a sprite or plain-colour image, whole or partly filled. BuildTriangles
 * syncs the rectangle, takes drawRect for the area, and works in 0..1 coordinates over it, from
 * which one helper derives both screen position and texture coordinates. A partial fill therefore
 * crops the picture instead of squeezing it. Straight fills are one quad; a radial fill is a fan
 * of triangles about the centre.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace host {

HOST_DEFINE_TYPE(Image, "Image")

EnumInfo HostEnumInfo(Image::ImageType*) { return {{{"Simple", 0}, {"Filled", 1}}}; }
EnumInfo HostEnumInfo(Image::FillMethod*) { return {{{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}}}; }

void Image::Describe(TypeBuilder<Image>& b) {
  b.Base<Graphic>()
      .Field("sprite", &Image::sprite)
      .Field("type", &Image::type)
      .Field("fillMethod", &Image::fillMethod)
      .Field("fillOrigin", &Image::fillOrigin)
      .Field("fillAmount", &Image::fillAmount_)
      .Field("fillClockwise", &Image::fillClockwise)
      .Field("preserveAspect", &Image::preserveAspect);
}

void Image::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }

Rect Image::drawRect() const {
  const RectTransform* rt = rectTransform();
  if (!rt) return Rect();
  Rect r = rt->rect();
  const Sprite& s = activeSprite();
  // Also keeps zero heights out of the two divisions below.
  if (!preserveAspect || !s || s.height() <= 0.0f || r.height <= 0.0f) return r;
  const float spriteRatio = s.width() / s.height();
  const float rectRatio = r.width / r.height;
  const Vec2 pivot = rt->pivot();
  // A sprite wider than the rectangle keeps the width and loses height: 200 by 100 in a 100 by 100
  // rectangle becomes 100 by 50, moved up 25 with a centred pivot.
  if (spriteRatio > rectRatio) {
    const float h = r.width / spriteRatio;
    r.y += (r.height - h) * pivot.y;
    r.height = h;
  } else {
    const float w = r.height * spriteRatio;
    r.x += (r.width - w) * pivot.x;
    r.width = w;
  }
  return r;
}

namespace {

// Boundary point of the square [-1, 1]² in direction d.
Vec2 OnSquare(const Vec2& d) {
  // Dividing by the larger component brings it to ±1: (0.7, 0.7) becomes the corner (1, 1).
  const float m = std::max(std::fabs(d.x), std::fabs(d.y));
  return m > 0.0f ? d / m : Vec2(0.0f);
}

}  // namespace

void Image::BuildTriangles(std::vector<UiVertex>& out, float groupAlpha) const {
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  rt->Sync();
  const Rect r = drawRect();
  const Sprite& s = activeSprite();
  const Color c = DrawColor(groupAlpha);
  // Local point of a point given 0..1 over the draw rectangle, and its texture coordinates.
  const auto vertex = [&](const Vec2& n) {
    return UiVertex{ToScreen(Vec2(r.x + n.x * r.width, r.y + n.y * r.height)), s.UvAt(n), c};
  };
  const auto quad = [&](const Vec2& lo, const Vec2& hi) {
    const UiVertex v[4] = {vertex(lo), vertex(Vec2(lo.x, hi.y)), vertex(hi), vertex(Vec2(hi.x, lo.y))};
    for (int i : {0, 1, 2, 0, 2, 3}) out.push_back(v[i]);
  };
  if (type == ImageType::Simple) {
    quad(Vec2(0.0f), Vec2(1.0f));
    return;
  }
  const float f = fillAmount_;
  if (f <= 0.0f) return;
  switch (fillMethod) {
    case FillMethod::Horizontal:
      // From the right, an amount of 0.25 covers x from 0.75 to 1.
      if (fillOrigin == 1) quad(Vec2(1.0f - f, 0.0f), Vec2(1.0f));
      else quad(Vec2(0.0f), Vec2(f, 1.0f));
      return;
    case FillMethod::Vertical:
      if (fillOrigin == 1) quad(Vec2(0.0f, 1.0f - f), Vec2(1.0f));
      else quad(Vec2(0.0f), Vec2(1.0f, f));
      return;
    case FillMethod::Radial360: {
      static const Vec2 kOrigins[4] = {{0.0f, -1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}};
      const Vec2 origin = kOrigins[std::clamp(fillOrigin, 0, 3)];
      const float sweep = f * 2.0f * glm::pi<float>();
      const float sign = fillClockwise ? -1.0f : 1.0f;  // clockwise turns towards negative angles
      // Rotates the origin direction by a, so a runs from 0 to sweep whichever way the fill turns.
      // Clockwise from the bottom, 90 degrees gives (-1, 0), the left.
      const auto dir = [&](float a) {
        const float ca = std::cos(sign * a), sa = std::sin(sign * a);
        return Vec2(origin.x * ca - origin.y * sa, origin.x * sa + origin.y * ca);
      };
      // Boundary points: the start, every corner passed, the end. Corners lie at odd multiples
      // of 45 degrees from an axis-aligned origin.
      Vec2 pts[7];
      // At most 6 points are used: the start, four corners and the end.
      int n = 0;
      pts[n++] = OnSquare(dir(0.0f));
      for (int k = 0; k < 4; ++k) {
        const float a = (0.25f + 0.5f * static_cast<float>(k)) * glm::pi<float>();
        // Strictly less, so a sweep ending on a corner does not add it twice. An amount of 0.25
        // sweeps 90 degrees and passes one corner at 45, giving three points and two triangles.
        if (a < sweep) pts[n++] = OnSquare(dir(a));
      }
      pts[n++] = OnSquare(dir(sweep));
      // Maps the square's -1..1 to the 0..1 that vertex expects.
      const auto at = [&](const Vec2& p) { return vertex((p + Vec2(1.0f)) * 0.5f); };
      const UiVertex centre = at(Vec2(0.0f));
      for (int i = 0; i + 1 < n; ++i) {
        out.push_back(centre);
        out.push_back(at(pts[i]));
        out.push_back(at(pts[i + 1]));
      }
      return;
    }
  }
}

}  // namespace host
