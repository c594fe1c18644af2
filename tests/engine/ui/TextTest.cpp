// UTF-8 labels: code points of Spanish text, malformed bytes, line breaking and alignment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using host::Vec2;

TEST(Utf8Test, SpanishTextDecodesToItsCodePoints) {
  const std::string text = "¿Año añejo? ¡Pingüino!";
  EXPECT_EQ(text.size(), 27u);  // five letters of two bytes each
  EXPECT_EQ(host::CountCodepoints(text), 22u);
  EXPECT_TRUE(host::IsValidUtf8(text));
  const std::u32string cps = host::DecodeUtf8(text);
  EXPECT_EQ(cps, U"¿Año añejo? ¡Pingüino!");
  EXPECT_EQ(host::EncodeUtf8(cps), text);
  // The iterator reports where each code point's bytes are.
  std::vector<std::size_t> offsets;
  for (auto it = host::Utf8Codepoints("¿é").begin(); it != host::Utf8Codepoints("¿é").end(); ++it)
    offsets.push_back(it.offset());
  EXPECT_EQ(offsets, (std::vector<std::size_t>{0, 2}));
}

struct BadCase {
  const char* bytes;
  std::u32string decoded;
};

TEST(Utf8Test, MalformedBytesDecodeAsReplacementCharacters) {
  const BadCase cases[] = {
      // bytes                 decoded
      {"a\xC3", U"a\uFFFD"},              // cut off
      {"\x80" "b", U"\uFFFDb"},           // a stray continuation byte
      {"\xC0\xAF", U"\uFFFD\uFFFD"},      // overlong '/'
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xC3\xB1", U"ñ"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(host::DecodeUtf8(c.bytes), c.decoded);
    EXPECT_EQ(host::IsValidUtf8(c.bytes), c.decoded == U"ñ");
  }
}

class TextTest : public uitest::UiTest {};

TEST_F(TextTest, LinesBreakAtSpacesAndSitByAlignment) {
  host::Canvas* canvas = MakeCanvas();
  auto* label = MakeWidget<host::Text>("Label", canvas, Vec2(80.0f, 100.0f));
  label->fontSize = 20;
  // Estimates at 20: "uno" and "dos" 33 each, a space 5.6, "tres" 36.4.
  label->text = "uno dos tres";
  std::vector<host::Text::Line> lines;
  label->Layout(lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(label->text.substr(lines[0].begin, lines[0].end - lines[0].begin), "uno dos");
  EXPECT_EQ(label->text.substr(lines[1].begin, lines[1].end - lines[1].begin), "tres");
  EXPECT_NEAR(lines[0].width, 71.6f, 1e-3f);
  // Upper left: lines from the rectangle's top-left corner down.
  EXPECT_EQ(lines[0].topLeft, Vec2(-40.0f, 50.0f));
  EXPECT_FLOAT_EQ(lines[1].topLeft.y, 50.0f - label->lineHeight());

  label->alignment = host::TextAnchor::MiddleCenter;
  label->Layout(lines);
  EXPECT_NEAR(lines[1].topLeft.x, -40.0f + (80.0f - 36.4f) / 2.0f, 1e-3f);
  EXPECT_NEAR(lines[0].topLeft.y, label->lineHeight(), 1e-3f);  // two lines centred on the middle

  // Without wrapping only explicit breaks count; a word longer than the line breaks inside.
  label->horizontalOverflow = host::Text::HorizontalOverflow::Overflow;
  label->text = "¿Qué tal?\nBien";
  label->Layout(lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(label->text.substr(lines[1].begin), "Bien");
  label->horizontalOverflow = host::Text::HorizontalOverflow::Wrap;
  label->text = "Electroencefalografista";
  label->Layout(lines);
  EXPECT_GT(lines.size(), 1u);
  for (const auto& l : lines) EXPECT_LE(l.width, 80.0f);

  // Lines that do not fit the height are dropped unless the label may overflow.
  label->fontSize = 40;
  label->text = "uno dos tres cien";  // one word a line at this size
  label->Layout(lines);
  EXPECT_EQ(lines.size(), 2u);  // 100 units hold two lines of 46
  label->verticalOverflow = host::Text::VerticalOverflow::Overflow;
  label->Layout(lines);
  EXPECT_EQ(lines.size(), 4u);
  EXPECT_NEAR(label->preferredHeight(), label->lineHeight(), 1e-4f);  // one line unwrapped
}

// The player's text size: a label grows by it only as far as its rectangle holds it with no more
// lines than as authored, so a larger size never costs a label its words; a smaller one applies.
TEST_F(TextTest, TheTextSizeGrowsALabelOnlyAsFarAsItsRectangleHoldsIt) {
  host::Canvas* canvas = MakeCanvas();
  auto* label = MakeWidget<host::Text>("Label", canvas, Vec2(200.0f, 30.0f));
  label->fontSize = 20;
  struct Case {
    const char* text;
    float scale;
    float size;
    bool whole = true;  // every word is shown
  };
  // Estimates at 20: "uno" 33, "uno dos tres" 105.2, "uno dos tres cuatro" about 180; one line is
  // 1.15 × the size high, so 26 still fits 30. The size grows in four steps towards the target.
  const Case cases[] = {
      {"uno", 1.3f, 26.0f},            // room to spare: the whole step
      {"uno dos tres", 1.3f, 26.0f},   // 136.8 wide at 26, still one line
      {"uno dos tres cuatro", 1.3f, 21.5f},  // only the first step stays on one line
      {"uno dos tres cuatro cinco", 1.3f, 20.0f, false},  // two lines that do not fit even as authored
      {"uno", 0.9f, 18.0f},
      {"uno", 2.0f, 25.0f},            // the largest step (of 25, 30, 35, 40) the rectangle's height holds
  };
  for (const Case& c : cases) {
    host::Text::SetSizeScale(c.scale);
    label->text = c.text;
    EXPECT_FLOAT_EQ(label->size(), c.size) << c.text << " at " << c.scale;
    std::vector<host::Text::Line> lines;
    label->Layout(lines);
    std::string shown;
    for (const auto& l : lines) shown += (shown.empty() ? "" : " ") + label->text.substr(l.begin, l.end - l.begin);
    EXPECT_EQ(shown == c.text, c.whole) << c.text << " shows \"" << shown << "\"";
  }
  host::Text::SetSizeScale(1.0f);
}

}  // namespace
