/*
 * Each Update takes the first incomplete zone from the level controller's list, lays the pulsing
 * frame round its marking, then projects it through the play camera to place the marker and the
 * pointer. FrameInPicture turns zones into screen boxes, PlaceBeside uses them to find the marker
 * a free side, and PlaceOnEdge gives the pointer its spot and turn. Start records the bars' alphas
 * before the first pulse overwrites them. Without a camera or an open zone, all three displays are
 * hidden.
 */
#include "game/ObjectiveGuide.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/scene/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/CameraController.h"
#include "game/DropTarget.h"
#include "game/Grabbable.h"
#include "game/LevelController.h"

HOST_DEFINE_TYPE(ObjectiveGuide, "ObjectiveGuide")

namespace {

// Calls SetActive only on a change, so Update can ask for the same state every frame; an unset
// reference is ignored.
void Show(const host::Ref<host::Transform>& t, bool on) {
  if (t && t->gameObject().activeSelf() != on) t->gameObject().SetActive(on);
}

}  // namespace

void ObjectiveGuide::Describe(host::TypeBuilder<ObjectiveGuide>& t) {
  t.Field("marker", &ObjectiveGuide::marker)
      .Field("markerNumber", &ObjectiveGuide::markerNumber)
      .Field("markerFill", &ObjectiveGuide::markerFill)
      .Field("pointer", &ObjectiveGuide::pointer)
      .Field("highlight", &ObjectiveGuide::highlight)
      .Field("highlightBars", &ObjectiveGuide::highlightBars)
      .Field("markerGap", &ObjectiveGuide::markerGap)
      .Field("edgeInset", &ObjectiveGuide::edgeInset)
      .Field("highlightGap", &ObjectiveGuide::highlightGap)
      .Field("highlightWidth", &ObjectiveGuide::highlightWidth)
      .Field("highlightLift", &ObjectiveGuide::highlightLift)
      .Field("pulseSeconds", &ObjectiveGuide::pulseSeconds)
      .Field("pulseLow", &ObjectiveGuide::pulseLow);
}

void ObjectiveGuide::Start() {
  barAlpha_.clear();
  // An unset bar still gets an entry, which keeps the indices in step with highlightBars.
  for (const host::Ref<host::SpriteRenderer>& bar : highlightBars) barAlpha_.push_back(bar ? bar->color.a : 1.0f);
}

namespace {

const LevelController* CurrentLevelController() {
  host::Runtime* rt = host::Runtime::Current();
  const host::Object* o = rt ? rt->Find("LevelController") : nullptr;
  return o ? o->GetComponent<LevelController>() : nullptr;
}

}  // namespace

DropTarget* ObjectiveGuide::CurrentZone() {
  const LevelController* lc = CurrentLevelController();
  if (!lc) return nullptr;
  // The list's order is the objective order, so the first zone not completed is the current one;
  // unset entries are skipped.
  for (const host::Ref<DropTarget>& zone : lc->targets)
    if (zone && !zone->completed) return zone.get();
  return nullptr;
}

bool ObjectiveGuide::PlaceOnEdge(const host::Vec3& s, float w, float h, float inset, EdgePlace& out) {
  // A target exactly on the border counts as in the picture, and out is then left untouched.
  if (s.z > 0.0f && s.x >= 0.0f && s.x <= w && s.y >= 0.0f && s.y <= h) return false;
  const host::Vec2 centre(w * 0.5f, h * 0.5f);
  host::Vec2 d(s.x - centre.x, s.y - centre.y);
  if (s.z <= 0.0f) d = -d;  // behind the camera the projection is mirrored
  // A target at the centre, or a projection that is not finite, gives no usable direction, so the
  // pointer falls back to straight down. The negated test also catches a length that is not a
  // number.
  if (!(glm::length(d) > 1e-4f) || !std::isfinite(d.x) || !std::isfinite(d.y)) d = host::Vec2(0.0f, -1.0f);
  const float hx = std::max(w * 0.5f - inset, 0.0f), hy = std::max(h * 0.5f - inset, 0.0f);
  // Out from the centre along d until the inset rectangle's edge.
  const float sx = std::fabs(d.x) > 1e-6f ? hx / std::fabs(d.x) : 1e30f;
  const float sy = std::fabs(d.y) > 1e-6f ? hy / std::fabs(d.y) : 1e30f;
  // The nearer edge wins. On a 1000 × 600 picture with inset 44, a target at (1500, 300) gives d =
  // (1000, 0), hx = 456 and sx = 0.456, so the pointer stands at (956, 300).
  out.position = centre + d * std::min(sx, sy);
  // The pointer's picture points up while atan2 measures from the right, hence the 90 off: a
  // target to the right gives -90, a quarter turn clockwise.
  out.degrees = glm::degrees(std::atan2(d.y, d.x)) - 90.0f;
  return true;
}

bool ObjectiveGuide::LayHighlight(const DropTarget& zone) {
  const host::SpriteRenderer* marking = zone.sr.get();
  if (!highlight || !marking || highlightBars.size() != 4) return false;
  const host::Transform& m = marking->transform();
  const host::Vec3 scale = m.lossyScale();
  // Half sizes in world units; the absolute value keeps them positive under a mirrored scale.
  const float hw = 0.5f * std::fabs(marking->size.x * scale.x), hh = 0.5f * std::fabs(marking->size.y * scale.y);
  const float gap = std::max(highlightGap, 0.0f), bar = std::max(highlightWidth, 0.0f);
  highlight->SetPositionAndRotation(m.position() + host::Vec3(0.0f, highlightLift, 0.0f), m.rotation());
  // Long bars along the marking's X sides run past the corners, so the frame closes.
  const float outX = hw + gap + 0.5f * bar, outY = hh + gap + 0.5f * bar;
  // The positions follow the order +Y, -Y, -X, +X, which highlightBars has to share.
  const host::Vec3 at[4] = {{0.0f, outY, 0.0f}, {0.0f, -outY, 0.0f}, {-outX, 0.0f, 0.0f}, {outX, 0.0f, 0.0f}};
  // The side bars end at the long bars' inner edges, so no corner is drawn twice. With hw = 2, gap
  // 0.3 and bar 0.4 the long bars are 5.4 long, and the side bars' centres lie 2.5 out.
  const host::Vec2 size[4] = {{2.0f * (hw + gap + bar), bar}, {2.0f * (hw + gap + bar), bar}, {bar, 2.0f * (hh + gap)}, {bar, 2.0f * (hh + gap)}};
  // The pulse runs on real time, so a paused game still shows where to go.
  const float period = std::max(pulseSeconds, 1e-3f);
  // The wave goes from 0 to 1 and back in one period. With pulseSeconds 1.2 and pulseLow 0.35, the
  // factor is 0.35 at time 0 and 1 at 0.6 seconds.
  const float wave = 0.5f - 0.5f * std::cos(6.2831855f * static_cast<float>(std::fmod(host::Time::unscaledTime(), period)) / period);
  const float pulse = std::clamp(pulseLow, 0.0f, 1.0f) + (1.0f - std::clamp(pulseLow, 0.0f, 1.0f)) * wave;
  for (std::size_t i = 0; i < 4; ++i) {
    host::SpriteRenderer* b = highlightBars[i].get();
    if (!b) continue;
    b->transform().SetLocalPosition(at[i]);
    b->transform().SetLocalRotation(host::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    b->size = size[i];
    // Scales the alpha stored by Start, not the bar's current one; otherwise each frame's pulse
    // would multiply the last and the frame would fade away.
    b->color.a = (i < barAlpha_.size() ? barAlpha_[i] : 1.0f) * pulse;
  }
  return true;
}

ObjectiveGuide::ScreenBox ObjectiveGuide::FrameInPicture(const DropTarget& zone, const host::Camera& cam) const {
  const host::Vec3 c = cam.WorldToScreenPoint(zone.transform().position());
  if (!(c.z > 0.0f)) return {{1e30f, 1e30f}, {-1e30f, -1e30f}};  // behind: an empty box, in nobody's way
  ScreenBox box{{c.x, c.y}, {c.x, c.y}};
  const host::SpriteRenderer* marking = zone.sr.get();
  if (!marking) return box;
  const host::Transform& m = marking->transform();
  const host::Vec3 scale = m.lossyScale();
  const float grow = std::max(highlightGap, 0.0f) + std::max(highlightWidth, 0.0f);
  const float hw = 0.5f * std::fabs(marking->size.x * scale.x) + grow, hh = 0.5f * std::fabs(marking->size.y * scale.y) + grow;
  ScreenBox corners{{1e30f, 1e30f}, {-1e30f, -1e30f}};
  for (const host::Vec2 corner : {host::Vec2(-hw, -hh), host::Vec2(hw, -hh), host::Vec2(hw, hh), host::Vec2(-hw, hh)}) {
    const host::Vec3 s = cam.WorldToScreenPoint(m.position() + m.rotation() * host::Vec3(corner, 0.0f));
    // A corner behind the camera has no usable screen position, so the box falls back to the
    // zone's centre point.
    if (!(s.z > 0.0f)) return box;
    corners.min = glm::min(corners.min, host::Vec2(s.x, s.y));
    corners.max = glm::max(corners.max, host::Vec2(s.x, s.y));
  }
  return corners;
}

host::Vec2 ObjectiveGuide::PlaceBeside(const ScreenBox& frame, const host::Vec2& half, float gap, float w, float h,
                                       const std::vector<ScreenBox>& others) {
  const host::Vec2 mid = 0.5f * (frame.min + frame.max);
  const host::Vec2 sides[4] = {
      {frame.max.x + gap + half.x, mid.y},  // right
      {frame.min.x - gap - half.x, mid.y},  // left
      {mid.x, frame.max.y + gap + half.y},  // above
      {mid.x, frame.min.y - gap - half.y},  // below
  };
  // The order is the preference. For a frame spanning x 400 to 600 and y 200 to 300, half-size 28
  // and gap 12, the right side is tried first, with the centre at (640, 250).
  for (const host::Vec2& c : sides) {
    const host::Vec2 lo = c - half, hi = c + half;
    if (lo.x < 0.0f || lo.y < 0.0f || hi.x > w || hi.y > h) continue;
    const bool blocked = std::any_of(others.begin(), others.end(), [&](const ScreenBox& o) {
      // Strict comparisons let boxes touch without blocking, and the empty box of a zone behind
      // the camera can never overlap.
      return lo.x < o.max.x && hi.x > o.min.x && lo.y < o.max.y && hi.y > o.min.y;
    });
    if (!blocked) return c;
  }
  // Nowhere clear: on the right, kept in the picture.
  return glm::clamp(sides[0], glm::min(half, 0.5f * host::Vec2(w, h)), glm::max(host::Vec2(w, h) - half, 0.5f * host::Vec2(w, h)));
}

void ObjectiveGuide::Update() {
  // With no active camera the zone stays null, so the loop below clears every zone's guided flag,
  // handing the hold display back to the zones.
  const host::Camera* cam = CameraController::currentCam.get();
  DropTarget* zone = cam ? CurrentZone() : nullptr;
  // The current zone's hold shows on the marker; every other zone shows its own.
  if (const LevelController* lc = CurrentLevelController())
    for (const host::Ref<DropTarget>& z : lc->targets)
      if (z) z->guided = z.get() == zone && marker;
  // LayHighlight runs before Show, so the frame is already in place when it appears; a zone
  // without a marking hides it.
  Show(highlight, zone && LayHighlight(*zone));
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
    others_.clear();
    if (const LevelController* lc = CurrentLevelController())
      for (const host::Ref<DropTarget>& z : lc->targets)
        if (z && z.get() != zone) others_.push_back(FrameInPicture(*z, *cam));
    // Half-size in pixels for a marker without a RectTransform; otherwise half the diagonal
    // between corners 0 and 2 replaces it.
    host::Vec2 half(28.0f);
    if (const auto* r = marker->gameObject().GetComponent<host::RectTransform>()) {
      host::Vec3 c[4];
      r->GetWorldCorners(c);
      half = 0.5f * glm::abs(host::Vec2(c[2] - c[0]));
    }
    const host::Vec2 at = PlaceBeside(FrameInPicture(*zone, *cam), half, std::max(markerGap, 0.0f), w, h, others_);
    marker->SetPosition(host::Vec3(at, 0.0f));
    if (markerNumber) markerNumber->text = std::to_string(zone->index + 1);
    // A zone with no hold time shows an empty ring instead of dividing by zero; 1.5 seconds of 3
    // fills half.
    if (markerFill) markerFill->SetFillAmount(zone->timeToFillZone > 0.0f ? zone->fillTimer / zone->timeToFillZone : 0.0f);
  }
  // The load until it is on the hook or in its zone, then the zone.
  const Grabbable* load = zone->neededObject.get();
  pointedAt = load && !load->isGrabbed && !load->inDropZone ? load->transform().position() : zoneAt;
  EdgePlace place;
  // Tested apart from the marker: with the zone in view and its load outside, the marker and the
  // pointer both show.
  const bool off = PlaceOnEdge(cam->WorldToScreenPoint(pointedAt), w, h, edgeInset, place);
  Show(pointer, off);
  if (off && pointer) {
    pointer->SetPosition(host::Vec3(place.position.x, place.position.y, 0.0f));
    pointer->SetRotation(host::EulerDegrees(host::Vec3(0.0f, 0.0f, place.degrees)));
  }
}
