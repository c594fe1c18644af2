#pragma once
// TextAnchor: where content sits in a rectangle (a label's text, a grid's cells).

#include <cstdint>

#include "engine/core/TypeInfo.h"

namespace host {

// Row-major: value / 3 is the row (upper, middle, lower), value % 3 the column (left, centre,
// right).
enum class TextAnchor : std::int32_t {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

// 0, 0.5 or 1 from the left, and from the top.
inline float AnchorColumn(TextAnchor a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
inline float AnchorRow(TextAnchor a) { return static_cast<float>(static_cast<int>(a) / 3) * 0.5f; }

inline EnumInfo HostEnumInfo(TextAnchor*) {
  return {{{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3}, {"MiddleCenter", 4},
           {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8}}};
}

}  // namespace host
