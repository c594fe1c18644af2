// Composite formats with one number, and the information pop-up that shows them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "game/menu/InfoPopupUI.h"
#include "game/menu/MenuFormat.h"
#include "tests/support/GameFixture.h"

namespace {

// Checks how a text with one number in it is formatted, first through the formatter alone and then
// through the pop-up that uses it. The formatter gives no value for a faulty format, and the
// pop-up answers that by showing the format unchanged and logging a warning.
struct FormatCase {
  const char* format;
  float value;
  const char* text;  // none: not a valid format
};

// Halves round away from zero: 1234.5 gives 1,235 and 4.25 gives 4.3. 2.675f is stored slightly
// below 2.675 yet must give 2.68, so rounding works on the short decimal form. A value that rounds
// to zero loses its minus sign. A width of 6 pads on the left, -6 on the right.
TEST(MenuFormatTest, FormatsTheArgumentAsItsItemSays) {
  const FormatCase cases[] = {
      // format                     value       text
      {"Pays {0:C} an hour", 21.25f, "Pays $21.25 an hour"},
      {"{0:C}", 1234.5f, "$1,234.50"},
      {"{0:C0}", 1234.5f, "$1,235"},
      {"{0:c1}", -0.04f, "$0.0"},
      {"{0:C}", -3.5f, "-$3.50"},
      {"{0:N1}", 1234567.0f, "1,234,567.0"},
      {"{0:F3}", 2.675f, "2.675"},
      {"{0:F2}", 2.675f, "2.68"},
      {"{0}", 34.5f, "34.5"},
      {"{0:G}", 3.0f, "3"},
      {"[{0,6:F1}]", 4.25f, "[   4.3]"},
      {"[{0,-6:F0}]", 4.5f, "[5     ]"},
      {"{{literal}} {0:F0}", 9.0f, "{literal} 9"},
      {"no item at all", 1.0f, "no item at all"},
      {"{1}", 1.0f, nullptr},
      {"{0:X}", 1.0f, nullptr},
      {"{0:F99}", 1.0f, nullptr},
      {"{0", 1.0f, nullptr},
      {"oops }", 1.0f, nullptr},
      {"{0,x}", 1.0f, nullptr},
  };
  for (const FormatCase& k : cases) {
    const std::optional<std::string> text = MenuFormat::FormatOneArgument(k.format, k.value);
    if (k.text) {
      ASSERT_TRUE(text.has_value()) << k.format;
      EXPECT_EQ(*text, k.text) << k.format;
    } else {
      EXPECT_FALSE(text.has_value()) << k.format << " gave " << text.value_or("");
    }
  }
}

class InfoPopupTest : public jibtest::GameTest {};

TEST_F(InfoPopupTest, ShowFillsTheTextsAndAFaultyFormatIsShownAsItStands) {
  auto* popup = Make("InfoPopup")->AddComponent<InfoPopupUI>();
  popup->titleText = Make("Title")->AddComponent<host::Text>();
  popup->infoText = Make("Info")->AddComponent<host::Text>();
  Tick();

  // Starts before the first Show, so the count of zero covers the valid format.
  host::LogCapture log;
  popup->Show("Journeyperson", "You now earn {0:C} an hour.", 34.5f);
  EXPECT_EQ(popup->titleText->text, "Journeyperson");
  EXPECT_EQ(popup->infoText->text, "You now earn $34.50 an hour.");
  EXPECT_EQ(log.Count(host::LogLevel::Warning), 0);

  // The second item has no argument. That spoils the whole text, so even the valid {0:C} stays
  // unfilled.
  popup->Show("Master", "Rate {0:C} {1}", 42.0f);
  EXPECT_EQ(popup->infoText->text, "Rate {0:C} {1}");
  EXPECT_TRUE(log.HasFragment(host::LogLevel::Warning, "not a valid format"));
}

}  // namespace
