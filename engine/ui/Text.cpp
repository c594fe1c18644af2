/*
 * Estimates character widths, breaks the text into lines and places them in the label's rectangle,
 * without font data. size() settles the font size first, through FittedSize when the player's
 * scale enlarges it; BreakLines then yields byte ranges with widths, and Layout drops the lines
 * that do not fit and aligns the rest. FittedSize must call BreakLinesAt with its own trial sizes,
 * since BreakLines asks size() and would recurse.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Utf8.h"

namespace host {

HOST_DEFINE_TYPE(Text, "Text")

EnumInfo HostEnumInfo(Text::HorizontalOverflow*) { return {{{"Wrap", 0}, {"Overflow", 1}}}; }
EnumInfo HostEnumInfo(Text::VerticalOverflow*) { return {{{"Truncate", 0}, {"Overflow", 1}}}; }

void Text::Describe(TypeBuilder<Text>& b) {
  b.Base<Graphic>()
      .Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("alignment", &Text::alignment)
      .Field("horizontalOverflow", &Text::horizontalOverflow)
      .Field("verticalOverflow", &Text::verticalOverflow)
      .Field("lineSpacing", &Text::lineSpacing)
      .Field("shadowColor", &Text::shadowColor);
}

float Text::EstimateAdvance(char32_t c, float size) {
  constexpr std::u32string_view kNarrow = U"il.,:;!|'`I\u00A1\u00CC\u00CD\u00CE\u00CF\u00EC\u00ED\u00EE\u00EF";
  constexpr std::u32string_view kSemiNarrow = U"jtfr()[]{}\"-/\\";
  constexpr std::u32string_view kWide = U"mwMW@%";
  // Kept by characters that match no test below, such as '?'. The first match wins, so the sets
  // come before the letter ranges: 'I' gets 0.28, not the 0.68 of capitals.
  float em = 0.6f;
  if (c == U' ') em = 0.28f;
  else if (c == U'\t') em = 1.12f;
  else if (kNarrow.find(c) != std::u32string_view::npos) em = 0.28f;
  else if (kSemiNarrow.find(c) != std::u32string_view::npos) em = 0.36f;
  else if (kWide.find(c) != std::u32string_view::npos) em = 0.85f;
  else if (c >= U'0' && c <= U'9') em = 0.56f;
  else if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE)) em = 0.68f;  // Latin-1 capitals: Á É Ñ Ü ...
  else if ((c >= U'a' && c <= U'z') || (c >= 0xDF && c <= 0xFF)) em = 0.55f;  // á é í ó ú ñ ü ...
  else if (c == 0xBF) em = 0.5f;                                              // ¿
  else if (c >= 0x2E80) em = 1.0f;                                            // CJK and wider scripts
  else if (c < 0x20) em = 0.0f;                                               // control characters
  return em * size;
}

float Text::EstimateWidth(std::string_view utf8, float size) {
  float w = 0.0f;
  // A plain sum without kerning: "Hi" at size 10 is 6.8 + 2.8 = 9.6.
  for (char32_t c : Utf8Codepoints(utf8)) w += EstimateAdvance(c, size);
  return w;
}

float Text::lineHeight() const { return size() * 1.15f * lineSpacing; }

void Text::SetSizeScale(float scale) { sizeScale_ = std::clamp(scale, 0.5f, 2.0f); }

float Text::size() const {
  const float authored = static_cast<float>(fontSize);
  const float target = authored * sizeScale_;
  return target > authored ? FittedSize(target) : target;  // smaller always fits
}

float Text::FittedSize(float target) const {
  const float authored = static_cast<float>(fontSize);
  const RectTransform* rt = rectTransform();
  if (!rt) return target;
  const Rect r = rt->rect();
  if (fit_.text == text && fit_.width == r.width && fit_.height == r.height && fit_.target == target) return fit_.size;
  const bool wrap = horizontalOverflow == HorizontalOverflow::Wrap;
  std::vector<Line> lines;
  // Tells whether the text at size s stays within `most` lines and the rectangle. It computes the
  // line height from s because lineHeight() would call size() and come back here.
  const auto fits = [&](float s, std::size_t most) {
    BreakLinesAt(s, r.width, wrap, lines);
    if (lines.size() > most) return false;
    // Without wrapping, a larger size adds no lines but widens them, so the widths are checked
    // instead.
    if (!wrap && std::any_of(lines.begin(), lines.end(), [&](const Line& l) { return l.width > r.width; })) return false;
    return verticalOverflow == VerticalOverflow::Overflow ||
           static_cast<float>(lines.size()) * s * 1.15f * lineSpacing <= r.height + 1e-3f;
  };
  BreakLinesAt(authored, r.width, wrap, lines);
  // The limit for the larger sizes: growing may not cost an extra line.
  const std::size_t authoredLines = lines.size();
  float chosen = authored;
  // A label that does not fit as authored keeps its authored size; else the largest of a few
  // steps up to the target that still fits.
  if (fits(authored, authoredLines))
    for (int step = 4; step >= 1; --step) {
      // From 20 to a target of 30 the trials are 30, 27.5, 25 and 22.5, so the first that fits is
      // the largest.
      const float s = authored + (target - authored) * static_cast<float>(step) / 4.0f;
      if (fits(s, authoredLines)) {
        chosen = s;
        break;
      }
    }
  fit_ = Fit{text, r.width, r.height, target, chosen};
  return chosen;
}

// One greedy pass over the code points, with offsets in bytes. Empty text still yields one empty
// line, so preferredHeight is then one line high.
void Text::BreakLinesAt(float size, float maxWidth, bool wrap, std::vector<Line>& out) const {
  out.clear();
  const std::string_view all(text);
  // Trailing spaces go before the width is measured, so they do not shift centred or right-aligned
  // lines.
  const auto emit = [&](std::size_t begin, std::size_t end) {
    while (end > begin && all[end - 1] == ' ') --end;
    out.push_back(Line{begin, end, EstimateWidth(all.substr(begin, end - begin), size), Vec2(0.0f)});
  };
  std::size_t lineStart = 0;
  std::size_t lastSpace = std::string_view::npos;
  float width = 0.0f;
  bool wrapped = false;  // the current line began at a wrap: spaces at its start are dropped
  for (auto it = Utf8Codepoints(all).begin(), end = Utf8Codepoints(all).end(); it != end; ++it) {
    const char32_t c = *it;
    const std::size_t at = it.offset();
    if (c == U'\n') {
      emit(lineStart, at);
      lineStart = at + 1;
      lastSpace = std::string_view::npos;
      width = 0.0f;
      wrapped = false;
      continue;
    }
    // Spaces after an explicit '\n' are kept as indentation, since wrapped is false there.
    if (c == U' ' && wrapped && at == lineStart) {
      lineStart = at + 1;
      continue;
    }
    const float advance = EstimateAdvance(c, size);
    // at > lineStart puts at least one character on a line even when maxWidth is 0, which keeps
    // the pass moving. A space never starts a wrap.
    if (wrap && c != U' ' && at > lineStart && width + advance > maxWidth) {
      if (lastSpace != std::string_view::npos) {
        emit(lineStart, lastSpace);
        lineStart = lastSpace + 1;
        while (lineStart < at && all[lineStart] == ' ') ++lineStart;
      } else {
        emit(lineStart, at);  // a word longer than the line
        lineStart = at;
      }
      lastSpace = std::string_view::npos;
      wrapped = true;
      // The part of the word already passed moves down with the break. "aaa bbb" at size 10 and
      // width 32 breaks at the last b: "bb" is carried over as 11, and this b makes it 16.5.
      width = EstimateWidth(all.substr(lineStart, at - lineStart), size);
    }
    if (c == U' ') lastSpace = at;
    width += advance;
  }
  emit(lineStart, all.size());
}

void Text::Layout(std::vector<Line>& out) const {
  const RectTransform* rt = rectTransform();
  const Rect r = rt ? rt->rect() : Rect();
  BreakLines(r.width, horizontalOverflow == HorizontalOverflow::Wrap, out);
  const float lh = lineHeight();
  if (verticalOverflow == VerticalOverflow::Truncate) {
    // The small addend keeps float rounding from losing a line that just fits, as two lines of 23
    // in a height of 46. A line height of zero or less would break the division, so then no line
    // is dropped.
    const std::size_t fit = lh > 0.0f ? static_cast<std::size_t>(std::floor(r.height / lh + 1e-4f)) : out.size();
    if (out.size() > fit) out.resize(fit);
  }
  const float total = lh * static_cast<float>(out.size());
  // y points up, so the block moves down by its share of the free height: with height 100, total
  // 40 and a middle row, top is yMax - 30. Overflowing text makes that share negative, and a
  // middle block sticks out equally above and below.
  const float top = r.yMax() - (r.height - total) * AnchorRow(alignment);
  for (std::size_t i = 0; i < out.size(); ++i) {
    Line& l = out[i];
    l.topLeft = Vec2(r.xMin() + (r.width - l.width) * AnchorColumn(alignment), top - lh * static_cast<float>(i));
  }
}

float Text::preferredWidth() const {
  std::vector<Line> lines;
  // The width of 0 is ignored without wrapping. The font size still comes from size(), so under an
  // enlarged scale the result depends on the current rectangle.
  BreakLines(0.0f, false, lines);
  float w = 0.0f;
  for (const Line& l : lines) w = std::max(w, l.width);
  return w;
}

float Text::preferredHeight() const {
  std::vector<Line> lines;
  BreakLines(0.0f, false, lines);
  return lineHeight() * static_cast<float>(lines.size());
}

}  // namespace host
