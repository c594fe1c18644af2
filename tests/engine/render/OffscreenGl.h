#pragma once
// Render tests run with no display: SDL's offscreen video driver over EGL with software GL.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rendertest {

using Rgb = std::array<int, 3>;

// A PNG read back as RGB8.
struct Png {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  // x from the left, y from the BOTTOM, as screen points count.
  Rgb At(int x, int yFromBottom) const;
};

// The picture at path; empty (0 x 0) when it cannot be read.
Png LoadPng(const std::filesystem::path& path);

// Each channel within tolerance of the expected one.
::testing::AssertionResult Near(const Rgb& actual, const Rgb& expected, int tolerance = 12);

// A folder of one test's own for its pictures (<temp>/<prefix><pid>-<test name>), made with it
// and removed, with everything in it, at its end.
class PictureDir {
 public:
  explicit PictureDir(const std::string& prefix);
  ~PictureDir();
  PictureDir(const PictureDir&) = delete;
  PictureDir& operator=(const PictureDir&) = delete;
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Points SDL at the offscreen driver and pins llvmpipe for steadier pictures. Before any SDL use.
void UseOffscreenVideo();
// True when an OpenGL 3.3 core context can be made off-screen; otherwise why not.
bool OffscreenGlAvailable(std::string& why);

}  // namespace rendertest
