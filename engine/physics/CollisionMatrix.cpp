#include "engine/physics/CollisionMatrix.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace host {

namespace {
bool ValidLayer(int layer) { return layer >= 0 && layer < CollisionMatrix::kLayers; }

bool ReadLayer(const nlohmann::json& v, int& layer) {
  if (!v.is_number_integer()) return false;
  const auto x = v.get<std::int64_t>();
  if (x < 0 || x >= CollisionMatrix::kLayers) return false;
  layer = static_cast<int>(x);
  return true;
}
}  // namespace

CollisionMatrix::CollisionMatrix() { rows_.fill(0xFFFFFFFFu); }

bool CollisionMatrix::Collides(int a, int b) const {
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
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "not a JSON object";
    return false;
  }
  CollisionMatrix m;
  for (const auto& [key, value] : doc.items()) {
    if (key == "comment" || key == "layers") continue;
    if (key == "ignoreAll") {
      if (!value.is_array()) {
        error = "\"ignoreAll\" must be a list of layers";
        return false;
      }
      for (const auto& v : value) {
        int layer = 0;
        if (!ReadLayer(v, layer)) {
          error = "\"ignoreAll\" holds " + v.dump() + ", not a layer 0-31";
          return false;
        }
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
          error = "\"ignore\" holds " + pair.dump() + ", not a [layer, layer] pair of layers 0-31";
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
