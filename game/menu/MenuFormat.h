#pragma once
// MenuFormat: composite format strings with one numeric argument, as the menus' pop-ups use
// them: "Pays {0:C} an hour" with 21.25 reads "Pays $21.25 an hour".
//
// Format items: {0}, {0:S} and {0,W} / {0,W:S}, where W is a field width (right-aligned when
// positive, left-aligned when negative) and S one of
//   C / Cn   currency: dollar sign, comma groups, n decimals (default 2), "-$1.50" when negative
//   N / Nn   number with comma groups, n decimals (default 2)
//   F / Fn   fixed point, n decimals (default 2)
//   G or none  the shortest text that reads back as the same value ("21.25", "3")
// in either case, n 0 to 15. "{{" and "}}" stand for one brace. Numbers are written as the en-US
// culture writes them ('.' for the decimal point): the host has no culture of its own. Rounding
// is half away from zero on the value's shortest decimal text, as the game's money texts round.

#include <optional>
#include <string>
#include <string_view>

namespace MenuFormat {

// The formatted text; none when format is not a valid composite format of one argument (an
// unmatched brace, an index other than 0, an unknown or malformed specifier).
std::optional<std::string> FormatOneArgument(std::string_view format, float value);

}  // namespace MenuFormat
