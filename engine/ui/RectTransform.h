#pragma once
// RectTransform: the rectangle of a UI object, placed in its parent's rectangle by anchors.
//
// Units are canvas units (screen pixels divided by the canvas's scale factor). The parent's
// rectangle is that of the parent's RectTransform (a parent without one counts as a zero-size
// rectangle at its origin). With P the parent's size and the parent rectangle's lower-left corner
// at L (in the parent's local space, relative to the parent's pivot):
//   anchor points      A0 = L + anchorMin × P,  A1 = L + anchorMax × P
//   size               (anchorMax − anchorMin) × P + sizeDelta
//   anchor reference   A0 + (A1 − A0) × pivot
//   local position     anchor reference + anchoredPosition (x and y; z is the transform's own)
//   rect               lower-left −pivot × size, of that size, relative to the pivot.
//
// The object's host Transform stays the single truth of where things are drawn: its local x and
// y are kept equal to anchor reference + anchoredPosition. Whoever moves the Transform directly
// (a tween of the local position, SetParent keeping the world place, a world position write)
// moves the rectangle: the next read of anchoredPosition takes the new place. When the parent's
// size or the anchors change and the Transform was not moved, the anchoredPosition is kept and
// the Transform follows. When it wakes, the rectangle's anchoredPosition decides the Transform's
// local x and y (content's transform x and y on a UI object are overwritten).
//
// Under a root canvas world positions are screen pixels (see Canvas.h).

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Rect.h"

namespace host {

class Canvas;

class RectTransform : public Component {
  HOST_COMPONENT(RectTransform)

 public:
  static void Describe(TypeBuilder<RectTransform>& b);

  // The object's RectTransform, added when it has none (not from inside an Awake).
  static RectTransform& Ensure(Object& o);

  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  Vec2 anchoredPosition() const;
  void SetAnchorMin(const Vec2& v);
  void SetAnchorMax(const Vec2& v);
  // The anchoredPosition stays, so the rectangle moves around its new pivot.
  void SetPivot(const Vec2& v);
  void SetSizeDelta(const Vec2& v);
  void SetAnchoredPosition(const Vec2& v);
  // Sets the size along one axis (0 x, 1 y) whatever the anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);

  // The rectangle in local units, relative to the pivot.
  Rect rect() const;
  // The parent's rectangle (zero-size without a parent rectangle).
  Rect parentRect() const;
  // The four corners in world space (screen pixels under a root canvas): bottom-left, top-left,
  // top-right, bottom-right.
  void GetWorldCorners(Vec3 corners[4]) const;
  // The same corners for a rectangle already synced (r: its rect()).
  void WorldCornersOf(const Rect& r, Vec3 corners[4]) const;
  // The centre of the rectangle in world space.
  Vec3 worldCenter() const;
  // The local point of the rectangle's plane under a screen point (a ray along +z); false when
  // the rectangle is seen edge-on.
  bool ScreenPointToLocalPoint(const Vec2& screen, Vec2& local) const;
  // True when the screen point falls on the rectangle.
  bool ContainsScreenPoint(const Vec2& screen) const;

  // Widget-rectangle helpers. isAnchored: the rectangle lies in a parent rectangle, so its place
  // follows its anchors there. MoveWithAnchors moves it by delta (local units) and shifts its
  // anchors along by the same fraction of the parent's size, so it stays anchored at the new
  // place when the parent is resized (on an axis where the parent has no size, only the
  // anchoredPosition moves).
  bool isAnchored() const;
  void MoveWithAnchors(const Vec2& delta);

  // Brings the Transform and the rectangle into agreement (see the header comment). Reads do it
  // themselves; the canvas does it for every rectangle once a frame.
  void Sync() const;
  // Sync of every RectTransform from the root down to this one, so world values are current;
  // returns this one's rect(). Each rectangle is worked out once, from the one above it.
  Rect SyncUpwards() const;
  // rect() and Sync() given the parent's rectangle, for the canvas's walk down the tree, which
  // knows it already (a search up from every rectangle would make the walk quadratic in depth).
  Rect RectIn(const Rect& parent) const;
  void SyncIn(const Rect& parent) const;

  void Awake() override { Sync(); }

 private:
  friend class Canvas;
  RectTransform* parentRectTransform() const;
  Vec2 AnchorReference() const;
  Vec2 AnchorReferenceIn(const Rect& parent) const;
  // The root canvas drives its own rectangle: size in canvas units, local position, no anchors.
  void DriveAsRoot(const Vec2& size, const Vec3& localPosition);

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 sizeDelta_{100.0f, 100.0f};
  mutable Vec2 anchoredPosition_{0.0f, 0.0f};
  mutable Vec2 syncedLocal_{0.0f, 0.0f};  // the Transform's local x, y the last sync left
  mutable bool synced_ = false;
  // Changes whenever one of the values above changes, so the canvas's walk can pass over a
  // rectangle that nothing touched since it last left it as it was.
  mutable std::uint32_t version_ = 0;
};

}  // namespace host
