#include "game/Money.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace {

// Puts commas between groups of three digits of a run of decimal digits.
std::string Group(const std::string& digits) {
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string Compose(bool negative, const std::string& intDigits, const std::string& fracDigits) {
  bool zero = true;
  for (char c : intDigits + fracDigits)
    if (c != '0') zero = false;
  std::string out = (negative && !zero) ? "-$" : "$";
  out += Group(intDigits);
  if (!fracDigits.empty()) out += "." + fracDigits;
  return out;
}

// Formats |value| rounded to `decimals` places, half away from zero, from the shortest decimal
// text that reads back as the same float (so 2.675f counts as 2.675, not 2.67499995...).
std::string FormatFloat(float value, int decimals) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value < 0 ? "-∞" : "∞");
  const bool negative = std::signbit(value);
  char buf[128];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
  if (res.ec != std::errc()) return "$0";
  const std::string text(buf, res.ptr);
  const std::size_t dot = text.find('.');
  std::string intDigits = dot == std::string::npos ? text : text.substr(0, dot);
  std::string frac = dot == std::string::npos ? std::string() : text.substr(dot + 1);
  const bool roundUp = static_cast<int>(frac.size()) > decimals && frac[static_cast<std::size_t>(decimals)] >= '5';
  frac.resize(static_cast<std::size_t>(decimals), '0');
  if (roundUp) {
    // Carry through the kept fraction, then the integer digits.
    std::string all = intDigits + frac;
    int i = static_cast<int>(all.size()) - 1;
    for (; i >= 0; --i) {
      if (all[static_cast<std::size_t>(i)] == '9') {
        all[static_cast<std::size_t>(i)] = '0';
      } else {
        ++all[static_cast<std::size_t>(i)];
        break;
      }
    }
    if (i < 0) all.insert(all.begin(), '1');
    intDigits = all.substr(0, all.size() - frac.size());
    frac = all.substr(all.size() - frac.size());
  }
  return Compose(negative, intDigits, frac);
}

}  // namespace

namespace Money {

std::string FormatC0(int dollars) {
  const std::int64_t v = dollars;  // INT_MIN has no int absolute value
  return Compose(v < 0, std::to_string(v < 0 ? -v : v), "");
}

std::string FormatC0(float dollars) { return FormatFloat(dollars, 0); }

std::string FormatC(float dollars) { return FormatFloat(dollars, 2); }

}  // namespace Money
