// kitpics: draws the kit's pictures at build time, so the repository holds no picture files.
//
//   kitpics <content dir> <resource path>...
//
// Writes each named picture (for example "Sprites/Badges/Placeholder") as <content dir>/<path>.png,
// RGBA8 with straight alpha. The build passes the full list; a name this program does not know, or
// a known picture missing from the list, is an error, so the list and the catalogue below stay in
// step. Output is deterministic: shapes are sampled on a fixed 4 x 4 grid per pixel and nothing
// depends on the clock or the platform.
//
// The badge pictures share one size and layout with the placeholder, so the badge pop-up can show
// any of them in the placeholder's rectangle.

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "tools/gen/GenFiles.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSamples = 4;  // per axis, per pixel

struct Rgba {
  double r = 0, g = 0, b = 0, a = 0;
};

Rgba Scaled(const Rgba& c, double k) {
  return {std::clamp(c.r * k, 0.0, 1.0), std::clamp(c.g * k, 0.0, 1.0), std::clamp(c.b * k, 0.0, 1.0), c.a};
}

// A picture being drawn: straight-alpha colours, rows top to bottom, x right and y down.
class Canvas {
 public:
  Canvas(int w, int h) : width_(w), height_(h), pixels_(static_cast<std::size_t>(w * h)) {}

  using Inside = std::function<bool(double x, double y)>;
  using Shade = std::function<Rgba(double x, double y)>;

  // Paints shade over what is there wherever inside holds, weighted by the share of the pixel's
  // samples that fall inside (the edges come out smooth).
  void Fill(const Inside& inside, const Shade& shade) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        int hits = 0;
        for (int sy = 0; sy < kSamples; ++sy)
          for (int sx = 0; sx < kSamples; ++sx)
            if (inside(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples)) ++hits;
        if (hits == 0) continue;
        Rgba src = shade(x + 0.5, y + 0.5);
        src.a *= static_cast<double>(hits) / (kSamples * kSamples);
        Over(pixels_[static_cast<std::size_t>(y * width_ + x)], src);
      }
  }
  void Fill(const Inside& inside, const Rgba& colour) {
    Fill(inside, [colour](double, double) { return colour; });
  }

  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> out;
    out.reserve(pixels_.size() * 4);
    for (const Rgba& p : pixels_)
      for (double v : {p.r, p.g, p.b, p.a}) out.push_back(static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)));
    return out;
  }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  static void Over(Rgba& dst, const Rgba& src) {
    const double a = src.a + dst.a * (1.0 - src.a);
    if (a <= 0.0) {
      dst = {};
      return;
    }
    const auto mix = [&](double s, double d) { return (s * src.a + d * dst.a * (1.0 - src.a)) / a; };
    dst = {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), a};
  }

  int width_;
  int height_;
  std::vector<Rgba> pixels_;
};

// ---------------------------------------------------------------- shapes

struct Point {
  double x, y;
};

Canvas::Inside Disc(double cx, double cy, double r) {
  return [=](double x, double y) { return std::hypot(x - cx, y - cy) <= r; };
}

Canvas::Inside Ring(double cx, double cy, double r, double width) {
  return [=](double x, double y) { return std::fabs(std::hypot(x - cx, y - cy) - r) <= width * 0.5; };
}

Canvas::Inside Ellipse(double cx, double cy, double rx, double ry) {
  return [=](double x, double y) {
    const double u = (x - cx) / rx, v = (y - cy) / ry;
    return u * u + v * v <= 1.0;
  };
}

// Even-odd point-in-polygon.
Canvas::Inside Polygon(std::vector<Point> corners) {
  return [corners = std::move(corners)](double x, double y) {
    bool in = false;
    for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
      const Point& a = corners[i];
      const Point& b = corners[j];
      if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
  };
}

// A five-pointed star, one point straight up.
Canvas::Inside Star(double cx, double cy, double outer, double inner) {
  std::vector<Point> corners;
  for (int i = 0; i < 10; ++i) {
    const double r = i % 2 == 0 ? outer : inner;
    const double angle = -kPi / 2.0 + i * kPi / 5.0;
    corners.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle)});
  }
  return Polygon(std::move(corners));
}

Canvas::Inside Both(Canvas::Inside a, Canvas::Inside b) {
  return [a = std::move(a), b = std::move(b)](double x, double y) { return a(x, y) && b(x, y); };
}

// ---------------------------------------------------------------- pictures

struct MedalLook {
  Rgba metal;
  Rgba ribbon;
  double starAlpha;  // the placeholder's star is faint: it stands for a picture still to come
};

// 256 x 256: a ribbon of two tails above a round medal with a star, lit from the upper left.
Canvas Medal(const MedalLook& look) {
  Canvas c(256, 256);
  const double cx = 128, cy = 150, r = 92;
  const Rgba ribbonDark = Scaled(look.ribbon, 0.8);
  c.Fill(Polygon({{74, 0}, {118, 0}, {150, 118}, {106, 118}}), look.ribbon);
  c.Fill(Polygon({{138, 0}, {182, 0}, {150, 118}, {106, 118}}), ribbonDark);
  const Rgba metal = look.metal;
  c.Fill(Disc(cx, cy, r), [=](double x, double y) {
    // Brighter towards the upper left, darker towards the lower right.
    const double d = std::hypot(x - (cx - 40), y - (cy - 40)) / (2.0 * r);
    return Scaled(metal, 1.15 - 0.35 * d);
  });
  c.Fill(Ring(cx, cy, r - 5, 10), Scaled(metal, 0.72));
  c.Fill(Ring(cx, cy, 68, 3), Scaled(metal, 0.8));
  Rgba star = Scaled(metal, 1.3);
  star.a = look.starAlpha;
  c.Fill(Star(cx, cy, 50, 21), star);
  return c;
}

Canvas Placeholder() { return Medal({{0.58, 0.58, 0.60, 1}, {0.42, 0.42, 0.45, 1}, 0.35}); }
Canvas BronzeBadge() { return Medal({{0.80, 0.50, 0.24, 1}, {0.70, 0.18, 0.18, 1}, 1.0}); }
Canvas SilverBadge() { return Medal({{0.76, 0.78, 0.82, 1}, {0.18, 0.35, 0.66, 1}, 1.0}); }
Canvas GoldBadge() { return Medal({{0.95, 0.76, 0.22, 1}, {0.50, 0.16, 0.52, 1}, 1.0}); }

// 128 x 128: the sign-in button, a round blue face with a player's head and shoulders.
Canvas SignInButton() {
  Canvas c(128, 128);
  const Rgba blue{0.10, 0.45, 0.80, 1};
  const Rgba white{1, 1, 1, 1};
  c.Fill(Disc(64, 64, 61), Scaled(blue, 0.75));
  c.Fill(Disc(64, 64, 56), blue);
  c.Fill(Disc(64, 47, 17), white);
  c.Fill(Both(Ellipse(64, 104, 35, 30), Disc(64, 64, 56)), white);
  return c;
}

const std::map<std::string, std::function<Canvas()>>& Catalogue() {
  static const std::map<std::string, std::function<Canvas()>> pictures = {
      {"Sprites/Badges/Placeholder", Placeholder},
      {"Sprites/Badges/apprenticeLevelsCompleted", BronzeBadge},
      {"Sprites/Badges/masterLevelsCompleted", SilverBadge},
      {"Sprites/Badges/gameMastered", GoldBadge},
      {"Sprites/Kit/LumbrixButton", SignInButton},
  };
  return pictures;
}

// ---------------------------------------------------------------- output

void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::string*>(context);
  out->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// Written beside the target and renamed over it, so an interrupted build never leaves a truncated
// file that looks up to date.
bool WritePng(const std::filesystem::path& file, const Canvas& c) {
  const std::vector<std::uint8_t> bytes = c.Bytes();
  std::string out;
  if (!stbi_write_png_to_func(Append, &out, c.width(), c.height(), 4, bytes.data(), c.width() * 4)) {
    std::fprintf(stderr, "kitpics: cannot encode %s\n", file.c_str());
    return false;
  }
  return gen::WriteAtomically("kitpics", file, out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kitpics <content dir> <resource path>...\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const std::set<std::string> wanted(argv + 2, argv + argc);
  int errors = 0;
  for (const std::string& name : wanted)
    if (!Catalogue().count(name)) {
      std::fprintf(stderr, "kitpics: unknown picture '%s'\n", name.c_str());
      ++errors;
    }
  for (const auto& [name, draw] : Catalogue())
    if (!wanted.count(name)) {
      std::fprintf(stderr, "kitpics: picture '%s' is not in the build's list\n", name.c_str());
      ++errors;
    }
  if (errors) return 2;
  for (const auto& [name, draw] : Catalogue()) {
    std::filesystem::path file = root / name;
    file += ".png";
    if (!WritePng(file, draw())) return 1;
  }
  return 0;
}
