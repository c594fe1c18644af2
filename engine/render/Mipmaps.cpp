/*
 * Makes one mipmap level from the one above it by averaging blocks of texels, channel by channel,
 * over tightly packed rows.
 */
#include "engine/render/Mipmaps.h"

#include <algorithm>
#include <cstddef>

namespace host {

RgbaLevel HalveRgba(const std::uint8_t* rgba, int width, int height) {
  RgbaLevel out;
  // A width of 5 gives 2, so columns 0 to 3 are read and column 4 never is.
  out.width = std::max(1, width / 2);
  out.height = std::max(1, height / 2);
  out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
  // A side of 1 stays 1 and is not averaged along.
  const int spanX = width > 1 ? 2 : 1, spanY = height > 1 ? 2 : 1;
  const int taps = spanX * spanY;
  const auto at = [&](int x, int y, int c) {
    return rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4 +
                static_cast<std::size_t>(c)];
  };
  std::uint8_t* to = out.rgba.data();
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      for (int c = 0; c < 4; ++c) {
        // Adding half of taps before the division rounds to nearest: four texels summing to 6 give
        // (6 + 2) / 4 = 2, where plain division would give 1.
        int sum = 0;
        for (int sy = 0; sy < spanY; ++sy)
          for (int sx = 0; sx < spanX; ++sx) sum += at(spanX * x + sx, spanY * y + sy, c);
        *to++ = static_cast<std::uint8_t>((sum + taps / 2) / taps);
      }
  return out;
}

}  // namespace host
