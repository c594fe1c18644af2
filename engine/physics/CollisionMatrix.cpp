/*
 * Keeps one 32-bit row per layer, where bit b of row a says whether a and b collide. Set writes a
 * pair into both rows, so Collides can answer from one of them and Row can hand out a whole row as
 * a mask. Parse starts from a fresh matrix, clears pairs through Set and replaces the current rows
 * only once the whole document has passed.
 */
#include "engine/physics/CollisionMatrix.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <optional>
#include <system_error>

#include "engine/content/ContentJson.h"
#include "engine/content/FieldBinding.h"

#include "engine/core/Log.h"

namespace host {

namespace {
bool ValidLayer(int layer) { return layer >= 0 && layer < CollisionMatrix::kLayers; }

bool ReadLayer(const nlohmann::json& v, int& layer) {
  if (!v.is_number_integer()) return false;
  // The range check runs on 64 bits, before narrowing: 4294967304 is refused here, where a cast to
  // int first would turn it into 8.
  const auto x = v.get<std::int64_t>();
  if (x < 0 || x >= CollisionMatrix::kLayers) return false;
  layer = static_cast<int>(x);
  return true;
}
}  // namespace

CollisionMatrix::CollisionMatrix() { rows_.fill(0xFFFFFFFFu); }

bool CollisionMatrix::Collides(int a, int b) const {
  // Checked before the shift, since shifting a 32-bit row by a negative count or by 32 and more is
  // undefined. An unknown layer collides with nothing.
  if (!ValidLayer(a) || !ValidLayer(b)) return false;
  return (rows_[static_cast<std::size_t>(a)] >> b) & 1u;
}

void CollisionMatrix::Set(int a, int b, bool collide) {
  if (!ValidLayer(a) || !ValidLayer(b)) {
    log::Error("Layer collision ({}, {}) is outside layers 0-31; the matrix is unchanged", a, b);
    return;
  }
  const auto ua = static_cast<std::size_t>(a);
  const auto ub = static_cast<std::size_t>(b);
  if (collide) {
    rows_[ua] |= 1u << b;
    rows_[ub] |= 1u << a;
  } else {
    rows_[ua] &= ~(1u << b);
    rows_[ub] &= ~(1u << a);
  }
}

std::uint32_t CollisionMatrix::Row(int layer) const {
  return ValidLayer(layer) ? rows_[static_cast<std::size_t>(layer)] : 0u;
}

bool CollisionMatrix::Parse(std::string_view text, std::string& error) {
  std::string bad;
  const std::optional<ParsedJson> parsed = ParseJsonGuarded(text, bad);
  if (!parsed) {
    error = "not a JSON object: " + bad;
    return false;
  }
  const nlohmann::json& doc = parsed->doc;
  if (!doc.is_object()) {
    error = "not a JSON object";
    return false;
  }
  if (parsed->duplicateCount > 0) {
    error = DuplicateMessages(*parsed).front();
    return false;
  }
  // Everything collides in m, so the text describes the full matrix and no earlier Set survives a
  // successful Parse. The error returns below drop m and leave the current rows alone.
  CollisionMatrix m;
  for (const auto& [key, value] : doc.items()) {
    if (key == "comment") {
      if (!value.is_string()) {
        error = "\"comment\" must be a string, not " + DescribeJson(value);
        return false;
      }
      continue;
    }
    if (key == "layers") {
      // Names for readers only, but a name given to no layer 0-31 is a mistake in the file.
      if (!value.is_object()) {
        error = "\"layers\" must be an object of layer numbers to names, not " + DescribeJson(value);
        return false;
      }
      for (const auto& [number, name] : value.items()) {
        int layer = -1;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), layer);
        // from_chars stops at the first character it can't use, so "8x" yields 8 without an error
        // code; the end comparison is what rejects it.
        if (ec != std::errc{} || end != number.data() + number.size() || !ValidLayer(layer) || !name.is_string()) {
          error = "\"layers\" holds " + QuotedExcerpt(number) + ": " + DescribeJson(name) +
                  ", not a layer number 0-31 with its name";
          return false;
        }
      }
      continue;
    }
    if (key == "ignoreAll") {
      if (!value.is_array()) {
        error = "\"ignoreAll\" must be a list of layers";
        return false;
      }
      for (const auto& v : value) {
        int layer = 0;
        if (!ReadLayer(v, layer)) {
          error = "\"ignoreAll\" holds " + DescribeJson(v) + ", not a layer 0-31";
          return false;
        }
        // The loop includes the layer itself: [9] empties row 9 and clears bit 9 in the other
        // rows. Both lists only clear bits, so repeats and their order make no difference.
        for (int other = 0; other < kLayers; ++other) m.Set(layer, other, false);
      }
    } else if (key == "ignore") {
      if (!value.is_array()) {
        error = "\"ignore\" must be a list of [layer, layer] pairs";
        return false;
      }
      for (const auto& pair : value) {
        int a = 0;
        int b = 0;
        if (!pair.is_array() || pair.size() != 2 || !ReadLayer(pair[0], a) || !ReadLayer(pair[1], b)) {
          error = "\"ignore\" holds " + DescribeJson(pair) + ", not a [layer, layer] pair of layers 0-31";
          return false;
        }
        m.Set(a, b, false);
      }
    } else {
      error = "unknown member \"" + key + "\"";
      return false;
    }
  }
  *this = m;
  return true;
}

}  // namespace host
