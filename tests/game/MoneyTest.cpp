// Money on screen in the en-US dollar format: group separators, halves away from zero, negatives.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "game/Money.h"

namespace {

// Separators start at the fourth digit, so 999 stays plain and 1000 becomes "$1,000"; the minus
// goes before the dollar sign. INT_MIN is the hard case: its magnitude, 2,147,483,648, does not
// fit an int, so negating it as one would overflow.
TEST(MoneyTest, WholeDollars) {
  struct Case {
    int value;
    const char* shown;
  };
  for (const Case& c : {Case{0, "$0"}, Case{7, "$7"}, Case{999, "$999"}, Case{1000, "$1,000"}, Case{1234, "$1,234"},
                        Case{1250, "$1,250"}, Case{999999, "$999,999"}, Case{1000000, "$1,000,000"},
                        Case{-14, "-$14"}, Case{-1500, "-$1,500"}, Case{INT_MAX, "$2,147,483,647"},
                        Case{INT_MIN, "-$2,147,483,648"}}) {
    EXPECT_EQ(Money::FormatC0(c.value), c.shown) << c.value;
  }
}

TEST(MoneyTest, FloatsRoundHalfAwayFromZero) {
  struct Case {
    float value;
    const char* c0;
    const char* c;
  };
  for (const Case& k : {Case{12.5f, "$13", "$12.50"}, Case{13.5f, "$14", "$13.50"}, Case{12.49f, "$12", "$12.49"},
                        Case{0.5f, "$1", "$0.50"}, Case{0.125f, "$0", "$0.13"}, Case{2.675f, "$3", "$2.68"},
                        Case{15.0f, "$15", "$15.00"}, Case{999.995f, "$1,000", "$1,000.00"},
                        Case{1234.5f, "$1,235", "$1,234.50"}, Case{-12.5f, "-$13", "-$12.50"},
                        Case{-0.4f, "$0", "-$0.40"}, Case{-0.001f, "$0", "$0.00"}, Case{0.0f, "$0", "$0.00"}}) {
    EXPECT_EQ(Money::FormatC0(k.value), k.c0) << k.value;
    EXPECT_EQ(Money::FormatC(k.value), k.c) << k.value;
  }
}

}  // namespace
