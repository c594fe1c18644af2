#pragma once
// ObjectiveGuide: shows the player where the current objective is (the first zone in objective
// order not yet complete). A marker with the objective's number floats over that zone, its ring
// filling as the zone's hold timer runs; while the objective's load or zone (the load until it is
// on the hook, then the zone) is out of the picture, a pointer at the picture's edge turns toward
// it. Projections go through the active play camera.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class DropTarget;

class ObjectiveGuide : public host::Component {
  HOST_COMPONENT(ObjectiveGuide)
 public:
  static void Describe(host::TypeBuilder<ObjectiveGuide>& t);

  // ---- scene ----
  host::Ref<host::Transform> marker;     // over the current zone
  host::Ref<host::Text> markerNumber;    // the objective's number, from 1
  host::Ref<host::Image> markerFill;     // filled with the zone's hold
  host::Ref<host::Transform> pointer;    // at the edge; its picture points up

  // ---- fixed ----
  float markerLift = 56.0f;   // pixels above the zone's centre
  float edgeInset = 44.0f;    // pixels between the pointer's centre and the picture's edge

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

  void Update() override;
};
