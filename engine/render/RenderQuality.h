#pragma once
// How much the 3D scene spends on looks: the sun's shadow map size, its soft-edge filtering, the
// antialiasing and the ground's picture detail. The low preset keeps a software renderer smooth; with none asked for, the
// renderer picks low on a software renderer and high on a graphics card.

#include <optional>
#include <string_view>

namespace host {

enum class RenderQuality { Low, Medium, High };

struct QualitySettings {
  int shadowMapSize = 2048;  // texels a side
  int shadowTaps = 4;        // filtered lookups per shadowed pixel (1, 4 or 9)
  int msaaSamples = 4;       // 1: none; capped by what the context offers
  bool fxaa = true;          // the fallback where multisampling is unavailable
  int detailScales = 2;      // a ground picture at 1 scale, or 2 blended so no repeat shows
  bool trilinear = true;     // pictures blended between mipmap levels, else the nearest level
};

QualitySettings SettingsFor(RenderQuality quality);

// "low", "medium", "high"; nothing for any other text.
std::optional<RenderQuality> ParseRenderQuality(std::string_view name);
const char* RenderQualityName(RenderQuality quality);

// The quality every renderer made afterwards uses; nothing: chosen by the GL renderer.
void SetRenderQuality(std::optional<RenderQuality> quality);
std::optional<RenderQuality> RequestedRenderQuality();

}  // namespace host
