/*
 * Measures how little of a load can be over a zone while its detection volumes all touch it, and
 * reports loads below the limit. FootprintShareInside gathers spans along x and z for the solid
 * boxes and for the volumes, and OverhangShare turns each pair into a worst overhang.
 * AddZoneContentRules runs this for the loads found under a content root and records an error with
 * the load's path.
 */
#include "game/ZoneContentRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/content/ContentCheck.h"
#include "engine/core/Object.h"
#include "engine/physics/BoxCollider.h"
#include "game/Grabbable.h"

namespace {

// Starts inverted, so the first min and max accept whatever value comes, and lo > hi keeps meaning
// that nothing was added.
struct Span {
  float lo = std::numeric_limits<float>::max();
  float hi = std::numeric_limits<float>::lowest();
  bool empty() const { return lo > hi; }
};

// One horizontal axis (0: x, 2: z). The worst overhang the volumes allow on either side, as a
// share of the footprint's width: all volumes touch a zone whose edge is at the innermost of
// their outer faces on that side.
float OverhangShare(const Span& footprint, const std::vector<Span>& volumes) {
  float innermostLow = std::numeric_limits<float>::max();     // least of the volumes' far sides
  float innermostHigh = std::numeric_limits<float>::lowest();  // greatest of their near sides
  for (const Span& v : volumes) {
    innermostLow = std::min(innermostLow, v.hi);
    innermostHigh = std::max(innermostHigh, v.lo);
  }
  const float width = footprint.hi - footprint.lo;
  // For a footprint from -1 to 1 and volumes at -0.9 to -0.7 and 0.7 to 0.9, both sides can
  // overhang by 0.3, which is 0.15 of the width of 2.
  const float overLow = std::max(0.0f, innermostLow - footprint.lo);
  const float overHigh = std::max(0.0f, footprint.hi - innermostHigh);
  return std::min(1.0f, std::max(overLow, overHigh) / width);
}

}  // namespace

float FootprintShareInside(const Grabbable& load) {
  const host::Object& o = load.gameObject();
  Span footprint[3];
  for (const host::BoxCollider* box : o.GetComponents<host::BoxCollider>()) {
    if (box->isTrigger) continue;
    for (int a : {0, 2}) {
      footprint[a].lo = std::min(footprint[a].lo, box->center[a] - 0.5f * box->size[a]);
      footprint[a].hi = std::max(footprint[a].hi, box->center[a] + 0.5f * box->size[a]);
    }
  }
  std::vector<Span> volumes[3];
  for (const host::Ref<host::Object>& volume : load.colliders) {
    const host::BoxCollider* box = volume ? volume->GetComponent<host::BoxCollider>() : nullptr;
    if (!box) continue;
    const host::Transform& t = volume->transform();
    for (int a : {0, 2}) {
      // Brings the volume into the load's frame through its own offset and scale, which holds for
      // an unrotated direct child of the load.
      const float c = t.localPosition()[a] + box->center[a] * t.localScale()[a];
      // The absolute value keeps lo below hi when a volume is mirrored by a negative scale.
      const float half = 0.5f * box->size[a] * std::fabs(t.localScale()[a]);
      volumes[a].push_back({c - half, c + half});
    }
  }
  // Both volume lists grow together, so testing one of them is enough.
  if (footprint[0].empty() || footprint[2].empty() || volumes[0].empty()) return 0.0f;
  // The product covers a corner: 0.15 overhang on both axes leaves 0.85 × 0.85 = 0.7225, which
  // fails the 0.8 limit although either axis alone would pass.
  return (1.0f - OverhangShare(footprint[0], volumes[0])) * (1.0f - OverhangShare(footprint[2], volumes[2]));
}

void AddZoneContentRules() {
  host::AddContentRule([](const std::string& file, host::Object& root, std::vector<host::ContentError>& out) {
    for (const Grabbable* load : root.GetComponentsInChildren<Grabbable>(true)) {
      const float share = FootprintShareInside(*load);
      // The small tolerance lets through a share that rounding has put just under the limit.
      if (share + 1e-4f >= kFootprintShareInside) continue;
      char message[200];
      std::snprintf(message, sizeof message,
                    "the load counts as inside a zone with only %.0f%% of its footprint over it; its detection "
                    "volumes must reach out far enough that at least %.0f%% is",
                    100.0f * share, 100.0f * kFootprintShareInside);
      std::string path = load->gameObject().name;
      // Walks up the parents and puts each name in front, so the path reads from the root down.
      for (const host::Transform* t = load->transform().parent(); t; t = t->parent()) path = t->gameObject().name + "/" + path;
      out.push_back({file, path, "colliders", message});
    }
  });
}
