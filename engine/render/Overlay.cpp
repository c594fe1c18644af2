/*
 * Keeps one process-wide list of shapes that Rect and Text append to and that the drawing side
 * reads through Queued and then empties with Clear.
 */
#include "engine/render/Overlay.h"

namespace host::Overlay {
namespace {
std::vector<OverlayShape>& Queue() {
  static std::vector<OverlayShape> queue;
  return queue;
}
}  // namespace

void Rect(const Vec2& min, const Vec2& max, const Color& fill) {
  OverlayShape s;
  s.kind = OverlayShape::Kind::Rect;
  // Corners may come in any order; they are sorted here.
  s.min = glm::min(min, max);
  s.max = glm::max(min, max);
  s.color = fill;
  Queue().push_back(std::move(s));
}

void Text(const Vec2& topLeft, std::string_view text, const Color& color, float pixelHeight) {
  OverlayShape s;
  s.kind = OverlayShape::Kind::Text;
  s.min = topLeft;
  s.max = topLeft;
  s.color = color;
  // Zero or a negative height falls back to 18 pixels.
  s.pixelHeight = pixelHeight > 0.0f ? pixelHeight : 18.0f;
  s.text = std::string(text);
  Queue().push_back(std::move(s));
}

const std::vector<OverlayShape>& Queued() { return Queue(); }

void Clear() { Queue().clear(); }

}  // namespace host::Overlay
