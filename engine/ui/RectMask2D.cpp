/*
 * Computes the upright box enclosing the object's four world corners, so a rotated object gives
 * its bounding box; without a RectTransform the result has zero size.
 */
#include "engine/ui/RectMask2D.h"

#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

namespace host {

HOST_DEFINE_TYPE(RectMask2D, "RectMask2D")

Rect RectMask2D::screenRect() const {
  const RectTransform* r = gameObject().GetComponent<RectTransform>();
  if (!r) return Rect();
  Vec3 c[4];
  r->GetWorldCorners(c);
  Vec2 lo(c[0].x, c[0].y);
  Vec2 hi = lo;
  for (const Vec3& p : c) {
    lo = glm::min(lo, Vec2(p.x, p.y));
    hi = glm::max(hi, Vec2(p.x, p.y));
  }
  return Rect::MinMax(lo, hi);
}

}  // namespace host
