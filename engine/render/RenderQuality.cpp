/*
 * Maps quality presets to renderer settings and names, and holds one program-wide request that a
 * renderer reads when it initialises.
 */
#include "engine/render/RenderQuality.h"

namespace host {
namespace {

std::optional<RenderQuality> gRequested;

}  // namespace

QualitySettings SettingsFor(RenderQuality quality) {
  switch (quality) {
    // Values follow the field order of QualitySettings, so reordering that struct changes every
    // preset.
    case RenderQuality::Low: return QualitySettings{1024, 1, 1, false, 1, false};
    case RenderQuality::Medium: return QualitySettings{2048, 4, 4, true, 2, true};
    case RenderQuality::High: return QualitySettings{4096, 9, 8, true, 2, true};
  }
  return QualitySettings{};
}

std::optional<RenderQuality> ParseRenderQuality(std::string_view name) {
  // Matches against RenderQualityName, so each spelling is kept in one place; case counts, and
  // "High" gives nothing.
  for (RenderQuality q : {RenderQuality::Low, RenderQuality::Medium, RenderQuality::High})
    if (name == RenderQualityName(q)) return q;
  return std::nullopt;
}

const char* RenderQualityName(RenderQuality quality) {
  switch (quality) {
    case RenderQuality::Low: return "low";
    case RenderQuality::Medium: return "medium";
    case RenderQuality::High: return "high";
  }
  return "?";
}

void SetRenderQuality(std::optional<RenderQuality> quality) { gRequested = quality; }

std::optional<RenderQuality> RequestedRenderQuality() { return gRequested; }

}  // namespace host
