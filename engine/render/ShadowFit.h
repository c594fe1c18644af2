#pragma once
// Where the sun's shadow map looks: an orthographic view along the sun that holds a box of the
// world (the site's shadow casters). Pure arithmetic, so it is tested without GL.

#include "engine/core/Math.h"

namespace host {

struct ShadowFit {
  Mat4 viewProjection{1.0f};  // world to the map's clip space (-1..1 on each axis)
  float texelMetres = 0.0f;   // how wide one texel of the map is on the ground
};

// A view along sunDirection (need not be unit; zero or not finite means straight down) that
// holds every corner of the box lo..hi, for a map of mapSize x mapSize texels. The box may be
// empty, flat or a point: the view is then at least kMinShadowExtent across. Its edges are
// rounded out to whole steps and its origin to whole texels, so shadows stand still while the
// box changes a little (a crane slewing) instead of crawling texel by texel.
ShadowFit FitSunShadow(Vec3 lo, Vec3 hi, Vec3 sunDirection, int mapSize);

inline constexpr float kMinShadowExtent = 2.0f;  // metres

}  // namespace host
