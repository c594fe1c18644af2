#include "game/ObjectiveGuide.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/scene/Camera.h"
#include "game/CameraController.h"
#include "game/DropTarget.h"
#include "game/Grabbable.h"
#include "game/LevelController.h"

HOST_DEFINE_TYPE(ObjectiveGuide, "ObjectiveGuide")

namespace {

void Show(const host::Ref<host::Transform>& t, bool on) {
  if (t && t->gameObject().activeSelf() != on) t->gameObject().SetActive(on);
}

}  // namespace

void ObjectiveGuide::Describe(host::TypeBuilder<ObjectiveGuide>& t) {
  t.Field("marker", &ObjectiveGuide::marker)
      .Field("markerNumber", &ObjectiveGuide::markerNumber)
      .Field("markerFill", &ObjectiveGuide::markerFill)
      .Field("pointer", &ObjectiveGuide::pointer)
      .Field("markerLift", &ObjectiveGuide::markerLift)
      .Field("edgeInset", &ObjectiveGuide::edgeInset);
}

DropTarget* ObjectiveGuide::CurrentZone() {
  host::Runtime* rt = host::Runtime::Current();
  const host::Object* o = rt ? rt->Find("LevelController") : nullptr;
  const LevelController* lc = o ? o->GetComponent<LevelController>() : nullptr;
  if (!lc) return nullptr;
  for (const host::Ref<DropTarget>& zone : lc->targets)
    if (zone && !zone->completed) return zone.get();
  return nullptr;
}

bool ObjectiveGuide::PlaceOnEdge(const host::Vec3& s, float w, float h, float inset, EdgePlace& out) {
  if (s.z > 0.0f && s.x >= 0.0f && s.x <= w && s.y >= 0.0f && s.y <= h) return false;
  const host::Vec2 centre(w * 0.5f, h * 0.5f);
  host::Vec2 d(s.x - centre.x, s.y - centre.y);
  if (s.z <= 0.0f) d = -d;  // behind the camera the projection is mirrored
  if (!(glm::length(d) > 1e-4f) || !std::isfinite(d.x) || !std::isfinite(d.y)) d = host::Vec2(0.0f, -1.0f);
  const float hx = std::max(w * 0.5f - inset, 0.0f), hy = std::max(h * 0.5f - inset, 0.0f);
  // Out from the centre along d until the inset rectangle's edge.
  const float sx = std::fabs(d.x) > 1e-6f ? hx / std::fabs(d.x) : 1e30f;
  const float sy = std::fabs(d.y) > 1e-6f ? hy / std::fabs(d.y) : 1e30f;
  out.position = centre + d * std::min(sx, sy);
  out.degrees = glm::degrees(std::atan2(d.y, d.x)) - 90.0f;
  return true;
}

void ObjectiveGuide::Update() {
  const host::Camera* cam = CameraController::currentCam.get();
  DropTarget* zone = cam ? CurrentZone() : nullptr;
  if (!zone) {
    Show(marker, false);
    Show(pointer, false);
    return;
  }
  const float w = static_cast<float>(cam->pixelWidth()), h = static_cast<float>(cam->pixelHeight());
  const host::Vec3 zoneAt = zone->transform().position();
  const host::Vec3 zs = cam->WorldToScreenPoint(zoneAt);
  const bool zoneSeen = zs.z > 0.0f && zs.x >= 0.0f && zs.x <= w && zs.y >= 0.0f && zs.y <= h;
  Show(marker, zoneSeen);
  if (zoneSeen && marker) {
    marker->SetPosition(host::Vec3(zs.x, zs.y + markerLift, 0.0f));
    if (markerNumber) markerNumber->text = std::to_string(zone->index + 1);
    if (markerFill) markerFill->SetFillAmount(zone->timeToFillZone > 0.0f ? zone->fillTimer / zone->timeToFillZone : 0.0f);
  }
  // The load until it is on the hook or in its zone, then the zone.
  const Grabbable* load = zone->neededObject.get();
  pointedAt = load && !load->isGrabbed && !load->inDropZone ? load->transform().position() : zoneAt;
  EdgePlace place;
  const bool off = PlaceOnEdge(cam->WorldToScreenPoint(pointedAt), w, h, edgeInset, place);
  Show(pointer, off);
  if (off && pointer) {
    pointer->SetPosition(host::Vec3(place.position.x, place.position.y, 0.0f));
    pointer->SetRotation(host::EulerDegrees(host::Vec3(0.0f, 0.0f, place.degrees)));
  }
}
