#pragma once
// Small rules the scenery components share: the tags they answer to, the timed guards and how
// they read a layer mask.

#include <cstdint>
#include <string_view>

namespace scenery {

inline constexpr std::string_view kGrabbableTag = "Grabbable";
inline constexpr std::string_view kCraneTag = "Crane";
inline constexpr std::string_view kGroundTag = "Ground";

// True for the two kinds of thing whose knocks the player pays for: loads and the crane's parts.
inline bool IsLoadOrCrane(std::string_view tag) { return tag == kGrabbableTag || tag == kCraneTag; }

// Layer masks are 32-bit integers in content, bit i for layer i. The bit is read as a signed
// value that must be greater than 0, so layer 31 (the sign bit) never matches, whatever the mask.
inline bool LayerInMask(int layer, int mask) {
  if (layer < 0 || layer > 31) return false;
  const std::uint32_t bit = (std::uint32_t{1} << layer) & static_cast<std::uint32_t>(mask);
  return static_cast<std::int32_t>(bit) > 0;
}

}  // namespace scenery
