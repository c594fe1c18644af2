/*
 * Works out a UI rectangle's size and place from its anchors and its parent's rectangle, and keeps
 * the Transform's local x and y in step with the result. SyncIn is where the two meet: it either
 * adopts a place written to the Transform or pushes the computed place into it. Setters sync
 * before a change, to take in a pending move under the old values, and again after it, so the
 * Transform follows the new ones. World-space queries go through SyncUpwards, which settles the
 * ancestors first. version_ counts up on changes so the canvas's walk can tell a touched
 * rectangle.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <cstring>

#include "engine/ui/Canvas.h"

namespace host {

HOST_DEFINE_TYPE(RectTransform, "RectTransform")

void RectTransform::Describe(TypeBuilder<RectTransform>& b) {
  b.Field("anchorMin", &RectTransform::anchorMin_)
      .Field("anchorMax", &RectTransform::anchorMax_)
      .Field("pivot", &RectTransform::pivot_)
      .Field("sizeDelta", &RectTransform::sizeDelta_)
      .Field("anchoredPosition", &RectTransform::anchoredPosition_);
}

RectTransform& RectTransform::Ensure(Object& o) {
  if (RectTransform* r = o.GetComponent<RectTransform>()) return *r;
  return *o.AddComponent<RectTransform>();
}

// Looks at the direct parent only; a plain Transform in between ends the chain of rectangles.
RectTransform* RectTransform::parentRectTransform() const {
  Transform* p = transform().parent();
  return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::parentRect() const {
  const RectTransform* p = parentRectTransform();
  return p ? p->rect() : Rect();
}

// A Canvas on the same object refreshes first, because a root canvas sets this rectangle's size
// itself. parentRect() calls rect() on the parent, so the same happens at each level up.
Rect RectTransform::rect() const {
  if (Canvas* c = gameObject().GetComponent<Canvas>()) c->Refresh();
  return RectIn(parentRect());
}

Rect RectTransform::RectIn(const Rect& parent) const {
  // With a parent 200 wide, anchors 0 and 1 and a sizeDelta of -20, the width is 180; a pivot of
  // 0.5 then puts the left edge at -90.
  const Vec2 size = (anchorMax_ - anchorMin_) * parent.size() + sizeDelta_;
  return Rect(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
}

Vec2 RectTransform::AnchorReference() const { return AnchorReferenceIn(parentRect()); }

Vec2 RectTransform::AnchorReferenceIn(const Rect& pr) const {
  const Vec2 a0 = pr.min() + anchorMin_ * pr.size();
  const Vec2 a1 = pr.min() + anchorMax_ * pr.size();
  // With a parent from -100 to 100 and anchors 0.25 and 0.75, the anchor points are -50 and 50,
  // and a pivot of 0.5 gives 0.
  return a0 + (a1 - a0) * pivot_;
}

void RectTransform::Sync() const {
  if (Canvas* c = gameObject().GetComponent<Canvas>()) c->Refresh();
  SyncIn(parentRect());
}

void RectTransform::SyncIn(const Rect& parent) const {
  Transform& t = transform();
  const Vec3 lp = t.localPosition();
  const Vec2 local(lp.x, lp.y);
  const Vec2 reference = AnchorReferenceIn(parent);
  if (!synced_) ++version_;
  // A local place other than the one the last sync left means someone wrote to the Transform.
  // Before the first sync there is nothing to compare with, so anchoredPosition_ wins.
  if (synced_ && local != syncedLocal_) {
    anchoredPosition_ = local - reference;  // moved through the Transform: adopt the new place
    ++version_;
  } else {
    const Vec2 want = reference + anchoredPosition_;
    if (want != local) t.SetLocalPosition(Vec3(want.x, want.y, lp.z));
  }
  // Reads the place back instead of keeping want, so the exact comparison in the next sync matches
  // what the Transform really holds.
  const Vec3 now = t.localPosition();
  syncedLocal_ = Vec2(now.x, now.y);
  synced_ = true;
}

Rect RectTransform::SyncUpwards() const {
  const RectTransform* p = parentRectTransform();
  // The parent is settled before this rectangle, as its size feeds the anchors here and its place
  // feeds the world position.
  const Rect parent = p ? p->SyncUpwards() : Rect();
  if (Canvas* c = gameObject().GetComponent<Canvas>()) c->Refresh();
  SyncIn(parent);
  return RectIn(parent);
}

void RectTransform::DriveAsRoot(const Vec2& size, const Vec3& localPosition) {
  const Vec2 was[] = {anchorMin_, anchorMax_, sizeDelta_, anchoredPosition_, syncedLocal_};
  const bool wasSynced = synced_;
  anchorMin_ = anchorMax_ = Vec2(0.0f);
  sizeDelta_ = size;
  // Needs the new anchors in place, since AnchorReference reads them. It asks for the parent's
  // rectangle, not this one's, so it does not call this object's Canvas again.
  anchoredPosition_ = Vec2(localPosition.x, localPosition.y) - AnchorReference();
  if (transform().localPosition() != localPosition) transform().SetLocalPosition(localPosition);
  // Recording the driven place keeps the next sync from taking it for an outside move.
  syncedLocal_ = Vec2(localPosition.x, localPosition.y);
  synced_ = true;
  const Vec2 now[] = {anchorMin_, anchorMax_, sizeDelta_, anchoredPosition_, syncedLocal_};
  if (!wasSynced || std::memcmp(was, now, sizeof(was)) != 0) ++version_;
}

Vec2 RectTransform::anchoredPosition() const {
  Sync();
  return anchoredPosition_;
}

void RectTransform::SetAnchorMin(const Vec2& v) {
  Sync();
  anchorMin_ = v;
  ++version_;
  // With a parent from -100 to 100 and both anchors at 0.5, setting the minimum to 0 moves the
  // reference from 0 to -50 (pivot 0.5), and this sync moves the Transform there.
  Sync();
}

void RectTransform::SetAnchorMax(const Vec2& v) {
  Sync();
  anchorMax_ = v;
  ++version_;
  Sync();
}

void RectTransform::SetPivot(const Vec2& v) {
  Sync();
  pivot_ = v;
  ++version_;
  Sync();
}

void RectTransform::SetSizeDelta(const Vec2& v) {
  Sync();
  sizeDelta_ = v;
  ++version_;
  Sync();
}

void RectTransform::SetAnchoredPosition(const Vec2& v) {
  // Without this sync, a pending Transform move would be adopted by the one below and overwrite v.
  Sync();
  anchoredPosition_ = v;
  ++version_;
  Sync();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  if (axis != 0 && axis != 1) return;
  Sync();
  const Vec2 parentSize = parentRect().size();
  // Solves the size formula for sizeDelta: a size of 150 in a parent of 200 with anchors 0 and 1
  // gives -50.
  sizeDelta_[axis] = size - parentSize[axis] * (anchorMax_[axis] - anchorMin_[axis]);
  ++version_;
  Sync();
}

void RectTransform::GetWorldCorners(Vec3 corners[4]) const { WorldCornersOf(SyncUpwards(), corners); }

void RectTransform::WorldCornersOf(const Rect& r, Vec3 corners[4]) const {
  const Transform& t = transform();
  corners[0] = t.TransformPoint(Vec3(r.xMin(), r.yMin(), 0.0f));
  corners[1] = t.TransformPoint(Vec3(r.xMin(), r.yMax(), 0.0f));
  corners[2] = t.TransformPoint(Vec3(r.xMax(), r.yMax(), 0.0f));
  corners[3] = t.TransformPoint(Vec3(r.xMax(), r.yMin(), 0.0f));
}

Vec3 RectTransform::worldCenter() const {
  const Vec2 c = SyncUpwards().center();
  return transform().TransformPoint(Vec3(c.x, c.y, 0.0f));
}

bool RectTransform::ScreenPointToLocalPoint(const Vec2& screen, Vec2& local) const {
  SyncUpwards();
  const Transform& t = transform();
  const Vec3 s = t.lossyScale();
  if (s.x == 0.0f || s.y == 0.0f) return false;
  const Vec3 p = t.position();
  const Vec3 n = t.rotation() * Vec3(0.0f, 0.0f, 1.0f);
  if (std::fabs(n.z) < 1e-6f) return false;
  // Solves the plane equation for z at the screen point; for an unrotated rectangle this is just
  // p.z.
  const float z = p.z - (n.x * (screen.x - p.x) + n.y * (screen.y - p.y)) / n.z;
  const Vec3 l = t.InverseTransformPoint(Vec3(screen.x, screen.y, z));
  local = Vec2(l.x, l.y);
  return true;
}

bool RectTransform::ContainsScreenPoint(const Vec2& screen) const {
  // The rectangle as seen along the view axis: its corners' x and y. A rectangle scaled to
  // nothing or seen edge-on covers no point.
  Vec3 c[4];
  GetWorldCorners(c);
  float area = 0.0f;
  for (int i = 0; i < 4; ++i) {
    const Vec3& a = c[i];
    const Vec3& b = c[(i + 1) % 4];
    // Sums to twice the signed area. An upright 10 by 10 rectangle gives -200, as its corners run
    // clockwise; mirroring flips the sign.
    area += a.x * b.y - b.x * a.y;
  }
  // Less than about a pixel: nothing a pointer could land on.
  if (std::fabs(area) < 2.0f) return false;
  for (int i = 0; i < 4; ++i) {
    const Vec3& a = c[i];
    const Vec3& b = c[(i + 1) % 4];
    const float cross = (b.x - a.x) * (screen.y - a.y) - (b.y - a.y) * (screen.x - a.x);
    // Multiplying by area makes the test work for either winding. A point exactly on an edge gives
    // 0 and counts as inside.
    if (cross * area < 0.0f) return false;
  }
  return true;
}

bool RectTransform::isAnchored() const { return parentRectTransform() != nullptr; }

void RectTransform::MoveWithAnchors(const Vec2& delta) {
  Sync();
  const Vec2 parentSize = parentRect().size();
  for (int axis = 0; axis < 2; ++axis) {
    if (parentSize[axis] > 0.0f) {
      // A delta of 20 in a parent of 200 shifts both anchors by 0.1. Their span stays the same, so
      // the size does too.
      const float shift = delta[axis] / parentSize[axis];
      anchorMin_[axis] += shift;
      anchorMax_[axis] += shift;
    } else {
      anchoredPosition_[axis] += delta[axis];
    }
  }
  ++version_;
  Sync();
}

}  // namespace host
