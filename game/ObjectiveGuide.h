#pragma once
// ObjectiveGuide: shows the player where the current objective is (the first zone in objective
// order not yet complete). On the ground a pulsing frame lies round that zone's marking; a marker
// with the objective's number stands beside the zone in the picture (right of it, else left,
// above or below: the first side where it stays in the picture clear of the other zones), so it
// hides neither the load set down there nor the hook above it, its ring filling as the zone's
// hold timer runs (the marker is that zone's hold display: the zone keeps its own hold-timer
// widget hidden meanwhile); while the objective's load or zone (the load until it is on the hook, then the
// zone) is out of the picture, a pointer at the picture's edge turns toward it. Projections go
// through the active play camera.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include <vector>

#include "engine/ui/Image.h"
#include "engine/scene/SpriteRenderer.h"
#include "engine/ui/Text.h"

class DropTarget;
namespace host {
class Camera;
}

class ObjectiveGuide : public host::Component {
  HOST_COMPONENT(ObjectiveGuide)
 public:
  static void Describe(host::TypeBuilder<ObjectiveGuide>& t);

  // ---- scene ----
  host::Ref<host::Transform> marker;     // over the current zone
  host::Ref<host::Text> markerNumber;    // the objective's number, from 1
  host::Ref<host::Image> markerFill;     // filled with the zone's hold
  host::Ref<host::Transform> pointer;    // at the edge; its picture points up
  // In the world: the frame laid round the current zone's marking, and its four bars (plain
  // quads), in the order of the marking's +Y, -Y, -X and +X sides.
  host::Ref<host::Transform> highlight;
  std::vector<host::Ref<host::SpriteRenderer>> highlightBars;

  // ---- fixed ----
  float markerGap = 12.0f;     // pixels between the zone's frame in the picture and the marker
  float edgeInset = 44.0f;    // pixels between the pointer's centre and the picture's edge
  float highlightGap = 0.3f;     // metres between the marking's edge and the frame
  float highlightWidth = 0.4f;   // metres, the frame's bars
  float highlightLift = 0.03f;   // metres above the marking, so the two never fight for depth
  float pulseSeconds = 1.2f;     // one pulse of the frame's alpha, real time
  float pulseLow = 0.35f;        // the frame's alpha at the pulse's low, times its colour's

  // ---- state ----
  host::Vec3 pointedAt{0.0f};  // the world point the pointer turns toward

  // The current objective's zone, none when every zone is complete (or no level is loaded).
  static DropTarget* CurrentZone();
  // Where the pointer stands for a target at screen point `s` (z its depth) on a w × h picture,
  // inset by `inset`, and its turn in degrees counter-clockwise from up; none when the target is
  // in the picture.
  struct EdgePlace {
    host::Vec2 position{0.0f};
    float degrees = 0.0f;
  };
  static bool PlaceOnEdge(const host::Vec3& s, float w, float h, float inset, EdgePlace& out);
  // The zone's frame (its marking grown by the frame's gap and width) in the camera's picture:
  // the screen box of its corners; the zone's centre alone when it has no marking or a corner is
  // behind the camera; an empty box (min above max) when the centre is behind it.
  struct ScreenBox {
    host::Vec2 min{0.0f}, max{0.0f};
  };
  ScreenBox FrameInPicture(const DropTarget& zone, const host::Camera& cam) const;
  // Where the marker's centre goes beside `frame` on a w × h picture, for a marker of half-size
  // `half`, kept clear of the boxes in `others`.
  static host::Vec2 PlaceBeside(const ScreenBox& frame, const host::Vec2& half, float gap, float w, float h,
                                const std::vector<ScreenBox>& others);

  void Start() override;
  void Update() override;

 private:
  // Lays the frame round `zone`'s marking; false (and nothing laid) when the zone has no marking.
  bool LayHighlight(const DropTarget& zone);

  std::vector<float> barAlpha_;  // each bar's authored alpha, the pulse's top
  std::vector<ScreenBox> others_;  // the other zones' frames this frame, kept to reuse its storage
};
