#pragma once
// Overlay: immediate 2D drawing over the 3D scene, for text and filled rectangles (developer
// read-outs now, the canvas UI later). Calls queue shapes; the next frame drawn (window or
// screenshot) draws them in call order and empties the queue. Positions are pixels from the left
// and from the BOTTOM of the screen, as Camera::WorldToScreenPoint gives them.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace host {

struct OverlayShape {
  enum class Kind { Rect, Text } kind = Kind::Rect;
  Vec2 min{0.0f};  // Rect: lower-left corner; Text: upper-left corner of the text's box
  Vec2 max{0.0f};  // Rect: upper-right corner
  Color color;
  float pixelHeight = 18.0f;  // Text: line height in pixels
  std::string text;           // Text: UTF-8
};

namespace Overlay {

void Rect(const Vec2& min, const Vec2& max, const Color& fill);
void Text(const Vec2& topLeft, std::string_view text, const Color& color = Color(), float pixelHeight = 18.0f);
// The shapes queued since the last draw, in call order.
const std::vector<OverlayShape>& Queued();
void Clear();

}  // namespace Overlay
}  // namespace host
