// A texture's smaller levels made on the CPU: sizes as the GL halves them and texels the rounded
// mean of what they cover.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/render/Mipmaps.h"

namespace {

// Both byte lists hold four bytes a texel, row after row, so rgba needs width * height * 4 of
// them.
struct HalveCase {
  const char* what;
  int width, height;
  std::vector<std::uint8_t> rgba;
  int outWidth, outHeight;
  std::vector<std::uint8_t> out;
};

TEST(Mipmaps, EachLevelHalvesTheSidesAndAveragesWhatATexelCovers) {
  // In the first case red sums to 1 and gives 0, green 41 / 4 = 10.25 gives 10, blue 510 / 4 =
  // 127.5 rounds up to 128, and alpha 765 / 4 = 191.25 gives 191.
  const HalveCase cases[] = {
      {"2 x 2 to its mean, rounded", 2, 2, {0, 10, 255, 255, 1, 10, 255, 0, 0, 11, 0, 255, 0, 10, 0, 255},
       1, 1, {0, 10, 128, 191}},
      {"a row of two", 2, 1, {0, 0, 0, 255, 255, 255, 255, 255}, 1, 1, {128, 128, 128, 255}},
      {"a column of two", 1, 2, {100, 0, 0, 0, 50, 0, 0, 0}, 1, 1, {75, 0, 0, 0}},
      {"an odd last column is left out", 3, 2,
       {10, 0, 0, 0, 30, 0, 0, 0, 255, 255, 255, 255, 10, 0, 0, 0, 30, 0, 0, 0, 255, 255, 255, 255},
       1, 1, {20, 0, 0, 0}},
      {"4 x 2 to two texels", 4, 2,
       {0, 0, 0, 0, 0, 0, 0, 0, 200, 0, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 0, 0, 0, 200, 0, 0, 0},
       2, 1, {0, 0, 0, 0, 200, 0, 0, 0}},
      {"1 x 1 stays", 1, 1, {7, 8, 9, 10}, 1, 1, {7, 8, 9, 10}},
  };
  for (const HalveCase& c : cases) {
    // Only a bare pointer is passed, so a case's sides must match the length of its list.
    const host::RgbaLevel level = host::HalveRgba(c.rgba.data(), c.width, c.height);
    EXPECT_EQ(level.width, c.outWidth) << c.what;
    EXPECT_EQ(level.height, c.outHeight) << c.what;
    // Comparing whole vectors also catches a level with too many or too few bytes.
    EXPECT_EQ(level.rgba, c.out) << c.what;
  }
}

}  // namespace
