/*
 * Finds a free spot on the screen for a panel. The collectors append the rectangles of visible UI
 * and of the sticks to a list, and PlacePanel tries anchors in the caller's order against it.
 * Everything is in pixels with y upwards.
 */
#include "engine/render/OverlayPlacement.h"

#include <algorithm>

#include "engine/render/VirtualSticks.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace host {
namespace {
// Below this a graphic is a fade's leftover or an invisible hit area, not something to keep clear.
constexpr float kVisibleAlpha = 0.02f;

// Strict comparisons, so rectangles that only share an edge do not overlap.
bool Overlaps(const Rect& a, const Rect& b) {
  return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}
}  // namespace

// The anchor's number is read as a cell of a 3 × 3 grid, row by row from the top. Number 5 is
// column 2, row 1: a 200 × 100 panel on a 1000 × 600 screen with margin 10 lands at x = 790, y =
// 250.
Rect AnchoredRect(ScreenAnchor anchor, const Vec2& size, const Vec2& screen, float margin) {
  const int i = static_cast<int>(anchor);
  const int column = i % 3;  // left, centre, right
  const int row = i / 3;     // top, middle, bottom
  const float x = column == 0 ? margin : column == 1 ? (screen.x - size.x) * 0.5f : screen.x - margin - size.x;
  const float y = row == 0 ? screen.y - margin - size.y : row == 1 ? (screen.y - size.y) * 0.5f : margin;
  return Rect(x, y, size.x, size.y);
}

std::optional<Rect> PlacePanel(const Vec2& size, const Vec2& screen, std::span<const Rect> covered,
                               std::span<const ScreenAnchor> order, float margin) {
  // A panel that cannot keep its margin on both sides fits at no anchor.
  if (size.x + 2.0f * margin > screen.x || size.y + 2.0f * margin > screen.y) return std::nullopt;
  for (ScreenAnchor anchor : order) {
    const Rect r = AnchoredRect(anchor, size, screen, margin);
    if (std::none_of(covered.begin(), covered.end(), [&](const Rect& c) { return Overlaps(r, c); })) return r;
  }
  return std::nullopt;
}

void CollectVisibleUi(std::vector<Rect>& out) {
  // Kept between calls: the window asks every frame the help or the read-out is on.
  static std::vector<UiDrawItem> items;
  Canvas::CollectDrawList(items);
  for (const UiDrawItem& item : items) {
    const Graphic* g = item.graphic;
    // The group's alpha counts too, so a graphic inside a faded-out group covers nothing.
    if (!g || g->DrawColor(item.groupAlpha).a <= kVisibleAlpha) continue;
    if (const auto* label = dynamic_cast<const Text*>(g); label && label->text.empty()) continue;
    const RectTransform* rt = g->rectTransform();
    if (!rt) continue;
    Vec3 corners[4];
    rt->GetWorldCorners(corners);
    // The box around all four corners is taken, so a rotated or flipped graphic is covered as
    // well.
    Vec2 lo(corners[0].x, corners[0].y), hi = lo;
    for (const Vec3& c : corners) {
      lo = glm::min(lo, Vec2(c.x, c.y));
      hi = glm::max(hi, Vec2(c.x, c.y));
    }
    Rect r = Rect::MinMax(lo, hi);
    if (item.clipped) r = r.Intersect(item.clipRect);
    // Clipping may leave nothing of the graphic.
    if (r.width > 0.0f && r.height > 0.0f) out.push_back(r);
  }
}

void CollectSticks(const VirtualSticks& sticks, std::vector<Rect>& out) {
  for (const VirtualSticks::Stick* s : {&sticks.left(), &sticks.right()})
    out.push_back(Rect(s->centre.x - s->radius, s->centre.y - s->radius, 2.0f * s->radius, 2.0f * s->radius));
}

}  // namespace host
