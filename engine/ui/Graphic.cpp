/*
 * Turns a graphic's rectangle into coloured, textured screen triangles and tests whether a screen
 * point falls on it. BuildTriangles syncs the RectTransform before reading its rectangle, then
 * AppendQuad passes each corner through ToScreen. Without a RectTransform the base draws nothing
 * and is not hit.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace host {

HOST_DEFINE_TYPE(Graphic, "Graphic")

void Graphic::Describe(TypeBuilder<Graphic>& b) {
  b.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

// Pure virtual in the header, but derived destructors still call it, so it needs a body.
Graphic::~Graphic() = default;

RectTransform* Graphic::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

Color Graphic::DrawColor(float groupAlpha) const {
  return Color(color.r * tint_.r, color.g * tint_.g, color.b * tint_.b,
               color.a * tint_.a * fadeAlpha_ * groupAlpha);
}

bool Graphic::Raycast(const Vec2& screenPoint) const {
  const RectTransform* r = rectTransform();
  return r && r->ContainsScreenPoint(screenPoint);
}

Vec2 Graphic::ToScreen(const Vec2& local) const {
  const Vec3 w = transform().TransformPoint(Vec3(local.x, local.y, 0.0f));
  // World x and y are used directly as screen pixels; depth is dropped.
  return Vec2(w.x, w.y);
}

void Graphic::AppendQuad(std::vector<UiVertex>& out, const Rect& r, const Vec2 uv[4], const Color& c) const {
  const UiVertex v[4] = {{ToScreen(Vec2(r.xMin(), r.yMin())), uv[0], c},
                         {ToScreen(Vec2(r.xMin(), r.yMax())), uv[1], c},
                         {ToScreen(Vec2(r.xMax(), r.yMax())), uv[2], c},
                         {ToScreen(Vec2(r.xMax(), r.yMin())), uv[3], c}};
  for (int i : {0, 1, 2, 0, 2, 3}) out.push_back(v[i]);
}

void Graphic::BuildTriangles(std::vector<UiVertex>& out, float groupAlpha) const {
  const RectTransform* r = rectTransform();
  if (!r) return;
  r->Sync();
  // v is 1 at the bottom corners, so texture v grows downwards while screen y grows upwards.
  const Vec2 uv[4] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
  AppendQuad(out, r->rect(), uv, DrawColor(groupAlpha));
}

}  // namespace host
