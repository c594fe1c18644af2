/*
 * Turns a format string and one float into text in three layers. FormatOneArgument copies the
 * literal text and cuts out each brace item, FormatItem splits an item into index, width and
 * specifier, and FormatValue writes the number from the digits that Round and Grouped prepare. A
 * malformed part gives an empty optional that is passed up through the layers, so the caller gets
 * the whole text or none.
 */
#include "game/menu/MenuFormat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace {

struct Digits {
  bool negative = false;  // only when something non-zero is shown
  std::string whole;
  std::string fraction;
};

// |value| rounded to `decimals` places, half away from zero, from the shortest decimal text that
// reads back as the same float (so 2.675f counts as 2.675).
Digits Round(float value, int decimals) {
  Digits d;
  // The largest float has 39 digits before the point in fixed notation, so the buffer has ample
  // room.
  char buf[128];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
  const std::string text = res.ec == std::errc() ? std::string(buf, res.ptr) : std::string("0");
  const std::size_t dot = text.find('.');
  d.whole = dot == std::string::npos ? text : text.substr(0, dot);
  std::string frac = dot == std::string::npos ? std::string() : text.substr(dot + 1);
  const auto keep = static_cast<std::size_t>(decimals);
  // The first dropped digit alone decides, and it must be read before resize cuts it off. 2.675 at
  // two decimals has the fraction "675", so the '5' rounds "267" up to "268", giving 2.68.
  const bool roundUp = frac.size() > keep && frac[keep] >= '5';
  frac.resize(keep, '0');
  if (roundUp) {
    std::string all = d.whole + frac;
    std::size_t i = all.size();
    bool carry = true;
    while (carry && i > 0) {
      --i;
      if (all[i] == '9') {
        all[i] = '0';
      } else {
        ++all[i];
        carry = false;
      }
    }
    // A carry left here means that every digit was a nine: 9.996 at two decimals goes from "999"
    // to "000" and then "1000". The split below counts from the right because the whole part may
    // have grown.
    if (carry) all.insert(all.begin(), '1');
    d.whole = all.substr(0, all.size() - frac.size());
    frac = all.substr(all.size() - frac.size());
  }
  d.fraction = frac;
  // Checked on the rounded digits, so -0.001 at two decimals shows as 0.00 without a sign.
  bool zero = true;
  for (char c : d.whole + d.fraction) zero = zero && c == '0';
  d.negative = std::signbit(value) && !zero;
  return d;
}

std::string Grouped(const std::string& digits) {
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    // n - i digits are still to come, and a comma goes in where that is a multiple of three:
    // 1234567 gets one before the 2 and one before the 5.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::optional<std::string> FormatValue(std::string_view spec, float value) {
  // Handled ahead of the specifier, because Round needs a value with plain decimal digits.
  if (!std::isfinite(value)) return std::string(std::isnan(value) ? "NaN" : (value < 0 ? "-∞" : "∞"));
  if (spec.empty() || spec == "G" || spec == "g") {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    if (res.ec != std::errc()) return std::nullopt;
    return std::string(buf, res.ptr);
  }
  const char kind = spec.front();
  int decimals = 2;
  if (spec.size() > 1) {
    const std::string_view digits = spec.substr(1);
    const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), decimals);
    // The parse must reach the end of the text, so "C2x" is refused; a bare "C" skips this block
    // and keeps two decimals.
    if (res.ec != std::errc() || res.ptr != digits.data() + digits.size() || decimals < 0 || decimals > 15)
      return std::nullopt;
  }
  const Digits d = Round(value, decimals);
  const std::string fraction = d.fraction.empty() ? std::string() : "." + d.fraction;
  switch (kind) {
    case 'C':
    case 'c':
      return std::string(d.negative ? "-$" : "$") + Grouped(d.whole) + fraction;
    case 'N':
    case 'n':
      return std::string(d.negative ? "-" : "") + Grouped(d.whole) + fraction;
    case 'F':
    case 'f':
      return std::string(d.negative ? "-" : "") + d.whole + fraction;
    default:
      return std::nullopt;
  }
}

// One format item's text between the braces: "0", "0:C", "0,8:N1".
std::optional<std::string> FormatItem(std::string_view item, float value) {
  std::string_view spec;
  // The colon is split off first, so the comma search sees only the index and width. "0,8:N1"
  // gives specifier N1, width 8 and index 0.
  if (const std::size_t colon = item.find(':'); colon != std::string_view::npos) {
    spec = item.substr(colon + 1);
    item = item.substr(0, colon);
  }
  int width = 0;
  if (const std::size_t comma = item.find(','); comma != std::string_view::npos) {
    const std::string_view w = item.substr(comma + 1);
    const auto res = std::from_chars(w.data(), w.data() + w.size(), width);
    if (w.empty() || res.ec != std::errc() || res.ptr != w.data() + w.size() || std::abs(width) > 1000)
      return std::nullopt;
    item = item.substr(0, comma);
  }
  if (item != "0") return std::nullopt;
  std::optional<std::string> text = FormatValue(spec, value);
  if (!text) return std::nullopt;
  const std::size_t pad = static_cast<std::size_t>(std::abs(width));
  // Text already as wide as the field is never cut. 21.25 with "0,8:N1" is "21.3" with four spaces
  // before it.
  if (text->size() < pad) {
    if (width > 0) text->insert(0, pad - text->size(), ' ');
    else text->append(pad - text->size(), ' ');
  }
  return text;
}

}  // namespace

namespace MenuFormat {

std::optional<std::string> FormatOneArgument(std::string_view format, float value) {
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '}') {
      if (i + 1 < format.size() && format[i + 1] == '}') {
        out += '}';
        ++i;
        continue;
      }
      return std::nullopt;
    }
    if (c != '{') {
      out += c;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out += '{';
      ++i;
      continue;
    }
    const std::size_t close = format.find('}', i + 1);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view item = format.substr(i + 1, close - i - 1);
    if (item.find('{') != std::string_view::npos) return std::nullopt;
    std::optional<std::string> text = FormatItem(item, value);
    if (!text) return std::nullopt;
    out += *text;
    // The loop's own ++i then steps past the closing brace.
    i = close;
  }
  return out;
}

}  // namespace MenuFormat
