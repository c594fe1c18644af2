// groundtex: draws the ground's surface pictures at build time, so the repository holds no
// picture files.
//
//   groundtex <content dir> <resource path>...
//
// Writes each named picture (for example "Textures/Ground/Grass") as <content dir>/<path>.png,
// 256 x 256 RGBA8, opaque. Every picture tiles: its noise is periodic across the picture, so
// copies laid side by side meet without a seam. They are detail for a tint: their mean is near
// white, so a surface keeps the colour its content gives it and gains the grain (asphalt, which
// no tint makes dark, is dark itself). The build passes the full list; a name this program does
// not know, or a known picture missing from the list, is an error. Output is deterministic:
// fixed seeds, nothing from the clock or the platform.

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/gen/GenFiles.h"

namespace {

constexpr int kSize = 256;

struct Rgb {
  double r = 1, g = 1, b = 1;
};

// A small fixed hash, so the pictures are the same on every machine.
std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}
double Random01(int x, int y, std::uint32_t seed) {
  return static_cast<double>(Hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed) & 0xffffffu) /
         static_cast<double>(0xffffff);
}

// Value noise on a lattice of `cells` a side that wraps round, so the picture tiles.
double TiledNoise(double u, double v, int cells, std::uint32_t seed) {
  const double x = u * cells, y = v * cells;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  const auto at = [&](int i, int j) { return Random01(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed); };
  const auto smooth = [](double t) { return t * t * (3.0 - 2.0 * t); };
  const double sx = smooth(fx), sy = smooth(fy);
  const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return top + (bottom - top) * sy;
}

// Octaves of the noise, each twice as fine and half as strong; 0..1.
double Fbm(double u, double v, int cells, int octaves, std::uint32_t seed) {
  double sum = 0, weight = 0, amplitude = 1;
  for (int o = 0; o < octaves; ++o) {
    sum += amplitude * TiledNoise(u, v, cells << o, seed + static_cast<std::uint32_t>(o) * 7919u);
    weight += amplitude;
    amplitude *= 0.5;
  }
  return sum / weight;
}

// Distance to the nearest and second nearest of one random point per cell (cells a side, wrapping),
// in cell units: stones and pebbles.
void Cells(double u, double v, int cells, std::uint32_t seed, double& nearest, double& second, int& id) {
  const double x = u * cells, y = v * cells;
  const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
  nearest = second = 1e9;
  id = 0;
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      const int gx = cx + i, gy = cy + j;
      const int wx = ((gx % cells) + cells) % cells, wy = ((gy % cells) + cells) % cells;
      const double px = gx + 0.15 + 0.7 * Random01(wx, wy, seed), py = gy + 0.15 + 0.7 * Random01(wx, wy, seed + 1);
      const double d = std::hypot(x - px, y - py);
      if (d < nearest) {
        second = nearest;
        nearest = d;
        id = wy * cells + wx;
      } else if (d < second) {
        second = d;
      }
    }
}

Rgb Grass(double u, double v) {
  // Patches of lusher and drier grass, tufts, and blades: fine grain stretched a little one way.
  const double patches = Fbm(u, v, 4, 3, 11);
  const double tufts = Fbm(u, v, 16, 2, 23);
  const double blades = TiledNoise(u, v * 0.5, 128, 37) * 0.5 + TiledNoise(u, v, 256, 41) * 0.5;
  const double dry = std::clamp((patches - 0.6) * 2.5, 0.0, 1.0);
  const double light = 0.8 + 0.16 * (tufts - 0.5) + 0.3 * (blades - 0.5) + 0.08 * (patches - 0.5);
  return {light * (1.0 + 0.12 * dry), light * (1.0 - 0.02 * dry), light * (0.96 - 0.14 * dry)};
}

Rgb Gravel(double u, double v) {
  double nearest = 0, second = 0;
  int id = 0;
  Cells(u, v, 48, 53, nearest, second, id);
  const double tone = 0.78 + 0.2 * Random01(id, 0, 59);
  const double edge = std::clamp((second - nearest) * 5.0, 0.0, 1.0);  // darker gaps between stones
  const double grain = 0.92 + 0.16 * TiledNoise(u, v, 256, 61);
  const double l = tone * (0.62 + 0.38 * edge) * grain;
  const double warm = Random01(id, 1, 67) * 0.06;
  return {l * (1.0 + warm), l, l * (1.0 - warm)};
}

Rgb Concrete(double u, double v) {
  // Fine grain, cloudy stains and a few pores.
  const double grain = TiledNoise(u, v, 128, 71);
  const double stains = Fbm(u, v, 4, 4, 73);
  const double pores = Random01(static_cast<int>(u * kSize), static_cast<int>(v * kSize), 79) > 0.985 ? 0.7 : 1.0;
  const double l = (0.9 + 0.08 * grain + 0.14 * (stains - 0.5)) * pores;
  return {l, l, l * 0.98};
}

Rgb Asphalt(double u, double v) {
  // Dark binder with lighter stones of aggregate showing through, and wear.
  const double binder = 0.2 + 0.05 * TiledNoise(u, v, 64, 83);
  const double speck = Random01(static_cast<int>(u * kSize), static_cast<int>(v * kSize), 89);
  const double stone = speck > 0.93 ? 0.18 * (speck - 0.93) / 0.07 : 0.0;
  const double wear = 0.05 * (Fbm(u, v, 4, 3, 97) - 0.5);
  const double l = binder + stone + wear;
  return {l, l, l * 1.03};
}

using Draw = std::function<Rgb(double u, double v)>;

const std::map<std::string, Draw>& Catalogue() {
  static const std::map<std::string, Draw> pictures = {
      {"Textures/Ground/Grass", Grass},
      {"Textures/Ground/Gravel", Gravel},
      {"Textures/Ground/Concrete", Concrete},
      {"Textures/Ground/Asphalt", Asphalt},
  };
  return pictures;
}

std::string Encode(const Draw& draw) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSize) * kSize * 4);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const Rgb c = draw((x + 0.5) / kSize, (y + 0.5) / kSize);
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4];
      p[0] = static_cast<std::uint8_t>(std::lround(std::clamp(c.r, 0.0, 1.0) * 255.0));
      p[1] = static_cast<std::uint8_t>(std::lround(std::clamp(c.g, 0.0, 1.0) * 255.0));
      p[2] = static_cast<std::uint8_t>(std::lround(std::clamp(c.b, 0.0, 1.0) * 255.0));
      p[3] = 255;
    }
  std::string png;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size)); },
      &png, kSize, kSize, 4, rgba.data(), kSize * 4);
  return png;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: groundtex <content dir> <resource path>...\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  std::set<std::string> asked;
  for (int i = 2; i < argc; ++i) asked.insert(argv[i]);
  for (const std::string& name : asked)
    if (!Catalogue().count(name)) {
      std::fprintf(stderr, "groundtex: no picture named %s\n", name.c_str());
      return 1;
    }
  for (const auto& [name, draw] : Catalogue())
    if (!asked.count(name)) {
      std::fprintf(stderr, "groundtex: %s is drawn here but missing from the build's list\n", name.c_str());
      return 1;
    }
  for (const std::string& name : asked) {
    const std::string png = Encode(Catalogue().at(name));
    if (png.empty() || !gen::WriteAtomically("groundtex", root / (name + ".png"), png)) return 1;
  }
  return 0;
}
