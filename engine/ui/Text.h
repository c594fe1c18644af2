#pragma once
// Text: a label. The text is UTF-8 (Spanish texts with á é í ó ú ñ ü ¿ ¡ and the like are stored
// as they are) and is laid out in the label's rectangle: lines break at '\n' and, when wrapping,
// at spaces (a word longer than the line breaks where it must); the block sits by `alignment`.
//
// Metrics are an estimate from the code points (an average advance per kind of character, in
// fractions of fontSize), good for layout decisions and tests; the front end measures with its
// own font and may re-break lines, keeping the alignment.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"

namespace host {

class Text : public Graphic {
  HOST_COMPONENT(Text)

 public:
  enum class HorizontalOverflow : std::int32_t { Wrap, Overflow };
  enum class VerticalOverflow : std::int32_t { Truncate, Overflow };

  static void Describe(TypeBuilder<Text>& b);

  std::string text;
  int fontSize = 14;  // canvas units
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
  VerticalOverflow verticalOverflow = VerticalOverflow::Truncate;  // lines past the bottom are dropped
  float lineSpacing = 1.0f;
  // A drop shadow under the glyphs, so a label stays legible over a busy 3D scene; none while
  // transparent. It fades with the label.
  Color shadowColor{0.0f, 0.0f, 0.0f, 0.0f};

  // The size the label is laid out and drawn at: fontSize times the player's text size. A larger
  // text size grows a label only as far as its rectangle holds it with no more lines than at
  // fontSize (and, when truncating, every line still shown), so no label loses words to it.
  float size() const;
  // The player's text size for every label, a share of the authored sizes (clamped to 0.5..2).
  static void SetSizeScale(float scale);
  static float sizeScale() { return sizeScale_; }

  // One laid-out line: the bytes of `text` it shows (trailing spaces left out), its estimated
  // width, and the local position of its top-left corner.
  struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    float width = 0.0f;
    Vec2 topLeft{0.0f};
  };
  // Lines in the label's rectangle (out is cleared first).
  void Layout(std::vector<Line>& out) const;
  float lineHeight() const;
  // Width of the longest line and height of all lines with no wrapping.
  float preferredWidth() const;
  float preferredHeight() const;

  // Estimated advance of one code point and width of a run of text at a font size.
  static float EstimateAdvance(char32_t c, float size);
  static float EstimateWidth(std::string_view utf8, float size);

 private:
  // Line breaking only: byte ranges and widths (no placement).
  void BreakLines(float maxWidth, bool wrap, std::vector<Line>& out) const { BreakLinesAt(size(), maxWidth, wrap, out); }
  void BreakLinesAt(float size, float maxWidth, bool wrap, std::vector<Line>& out) const;
  float FittedSize(float target) const;
  static inline float sizeScale_ = 1.0f;
  // The last fitted size and what it was fitted for.
  struct Fit {
    std::string text;
    float width = -1.0f, height = -1.0f, target = 0.0f, size = 0.0f;
  };
  mutable Fit fit_;
};

EnumInfo HostEnumInfo(Text::HorizontalOverflow*);
EnumInfo HostEnumInfo(Text::VerticalOverflow*);

}  // namespace host
