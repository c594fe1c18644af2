/*
 * Draws, each frame, a line from the underside of what hangs on the hook down to the surface
 * below, and a ring on that surface. LateUpdate asks Hanging for the object, SolidBounds for the
 * box round its colliders and LandingBelow for the surface, then places both renderers from these.
 * LandingPoint gives the same surface point to callers without drawing.
 */
#include "game/PlumbLine.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/Bounds.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Raycast.h"
#include "game/Grabbable.h"

HOST_DEFINE_TYPE(PlumbLine, "PlumbLine")

namespace {

// Grows `out` by the box round every solid collider of the tree (active objects only).
void AddSolidBounds(const host::Object& o, std::optional<host::Bounds>& out) {
  // An inactive object ends the walk here, so its children are not visited either.
  if (!o.activeInHierarchy()) return;
  const host::TypeInfo& collider = host::Collider::StaticType();
  for (const auto& comp : o.components()) {
    if (!comp->typeInfo().IsA(collider)) continue;
    const auto& c = static_cast<const host::Collider&>(*comp);
    if (c.isTrigger) continue;
    const host::Bounds b = c.bounds();
    if (!out) {
      out = b;
      continue;
    }
    // Bounds holds a centre and half sizes, so the union is taken on the corners and turned back:
    // spans 0 to 2 and 3 to 5 on one axis give 0 to 5, stored as centre 2.5 and extent 2.5.
    const host::Vec3 lo = glm::min(out->min(), b.min()), hi = glm::max(out->max(), b.max());
    out = host::Bounds{(lo + hi) * 0.5f, (hi - lo) * 0.5f};
  }
  for (const host::Transform* child : o.transform().children()) AddSolidBounds(child->gameObject(), out);
}

// The box round every solid collider of the tree; none when it has none.
std::optional<host::Bounds> SolidBounds(const host::Object& o) {
  std::optional<host::Bounds> out;
  AddSolidBounds(o, out);
  return out;
}

}  // namespace

void PlumbLine::Describe(host::TypeBuilder<PlumbLine>& t) {
  t.Field("grabber", &PlumbLine::grabber)
      .Field("hook", &PlumbLine::hook)
      .Field("crane", &PlumbLine::crane)
      .Field("line", &PlumbLine::line)
      .Field("ring", &PlumbLine::ring)
      .Field("hookRadius", &PlumbLine::hookRadius)
      .Field("ringLift", &PlumbLine::ringLift)
      .Field("maxDrop", &PlumbLine::maxDrop);
}

host::Object* PlumbLine::Hanging() const {
  if (grabber && grabber->holdingAThing && grabber->currentHitGrabbable) return &grabber->currentHitGrabbable->gameObject();
  return hook ? &hook->gameObject() : nullptr;
}

std::optional<host::Vec3> PlumbLine::LandingPoint() const {
  const host::Object* hanging = Hanging();
  if (!hanging) return std::nullopt;
  return LandingBelow(*hanging, SolidBounds(*hanging));
}

std::optional<host::Vec3> PlumbLine::LandingBelow(const host::Object& hanging,
                                                  const std::optional<host::Bounds>& solid) const {
  leaveOut_.clear();
  // The ray starts from within the hanging thing, so that thing must be left out or the cast could
  // stop at it.
  leaveOut_.push_back(&hanging.transform());
  if (crane) leaveOut_.push_back(crane.get());
  const host::Vec3 from = solid ? solid->center : hanging.transform().position();
  const std::optional<host::RaycastHit> hit = host::Raycast(from, host::Vec3(0, -1, 0), maxDrop, leaveOut_);
  if (!hit) return std::nullopt;
  return hit->point;
}

void PlumbLine::LateUpdate() {
  const host::Object* hanging = Hanging();
  const std::optional<host::Bounds> b = hanging ? SolidBounds(*hanging) : std::nullopt;
  const std::optional<host::Vec3> land = hanging ? LandingBelow(*hanging, b) : std::nullopt;
  const bool show = hanging && land;
  if (line) line->SetEnabled(show);
  if (ring) ring->SetEnabled(show);
  if (!show) return;
  const host::Vec3 top = b ? host::Vec3(b->center.x, b->min().y, b->center.z) : hanging->transform().position();
  // The bare hook keeps hookRadius even when it has solid colliders, and so does a load with none;
  // otherwise the larger horizontal half size counts, so extents of 1.2 by 0.4 give a radius of
  // 1.2.
  const float radius = b && hanging != (hook ? &hook->gameObject() : nullptr)
                           ? std::max(b->extents.x, b->extents.z)
                           : hookRadius;
  const host::Vec3 at = *land + host::Vec3(0, ringLift, 0);
  if (line) {
    linePoints_.assign({top, at});
    line->SetPositions(linePoints_);
  }
  if (ring) {
    ringPoints_.clear();
    for (int i = 0; i < kRingPoints; ++i) {
      // Dividing by kRingPoints - 1 puts the last of the 33 points at a full turn, on top of the
      // first, which closes the loop with 32 equal segments.
      const float a = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(kRingPoints - 1);
      ringPoints_.push_back(at + host::Vec3(std::cos(a) * radius, 0.0f, std::sin(a) * radius));
    }
    ring->SetPositions(ringPoints_);
  }
}
