#pragma once
// A picture's smaller levels for mipmapped textures, made on the CPU: asking the GL to make them
// (glGenerateMipmap) costs a software renderer a shader compile on the first picture, a visible
// part of the window's start.

#include <cstdint>
#include <vector>

namespace host {

struct RgbaLevel {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// The next level of a width × height RGBA picture: each side halved (at least 1), each texel
// the rounded mean of the 2 × 2 (or 2 × 1) texels it covers; an odd last row or column is left
// out, as the GL's own halving does.
RgbaLevel HalveRgba(const std::uint8_t* rgba, int width, int height);

}  // namespace host
