#pragma once
// ScrollRect: a scroll view. `content` (a child of `viewport`, normally) is moved inside the
// viewport by drags, by the mouse wheel and by its velocity.
//
// Positions: normalizedPosition (horizontal, vertical) is where the viewport sits over the part of
// the content that does not fit, 0..1 per axis: vertical 1 shows the content's top, 0 its bottom;
// horizontal 0 its left, 1 its right. Setting it clamps to 0..1 and stops the motion on that axis.
// Reading reports where the content is, so it can go past 0..1 while an elastic view is pulled
// beyond its edge; a content that fits in the view (counted as view-sized, hanging from its
// pivot's side) reads 1 while pulled below the view's lower or left edge, else 0, and setting
// does not move it.
//
// Motion (once a frame, in LateUpdate, on real time so a paused game still scrolls): while not
// dragged, the content moves by velocity (canvas units per second) and then, with inertia, the
// velocity decays by decelerationRate per second (below 1 unit/s it stops); without inertia it
// stops at once. Past an edge, Elastic springs back over about `elasticity` seconds, Clamped
// never lets it go past, Unrestricted lets it. While dragged the content follows the pointer
// (Elastic resists past the edges) and the velocity follows the drag's speed.
//
// Drags: the view takes the begin-drag, drag and end-drag events of pointers pressed inside it
// (see PointerEvents.h); components on the same object that implement the drag handler
// interfaces hear each of them too (an auto-scroller pausing while the player drags).

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UiEvent.h"

namespace host {

class RectTransform;

class ScrollRect : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  HOST_COMPONENT(ScrollRect)

 public:
  enum class MovementType : std::int32_t { Unrestricted, Elastic, Clamped };

  static void Describe(TypeBuilder<ScrollRect>& b);

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // none: the scroll view's own rectangle
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;         // seconds to spring back
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of the velocity kept after one second
  float scrollSensitivity = 1.0f;   // canvas units per wheel step
  UiEvent<Vec2> onValueChanged;     // the normalized position, when the content moved

  Vec2 velocity{0.0f, 0.0f};  // canvas units per second; set it to scroll

  Vec2 normalizedPosition() const;
  void SetNormalizedPosition(const Vec2& p);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPositionAxis(v, 0); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPositionAxis(v, 1); }
  void StopMovement() { velocity = Vec2(0.0f); }
  bool dragging() const { return dragging_; }

  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  RectTransform* viewRect() const;
  // Content and view bounds in the viewport's local space.
  bool Bounds(Rect& view, Rect& contentBounds) const;
  // How far the content must move to come back within the view after moving by delta.
  Vec2 CalculateOffset(const Vec2& delta) const;
  void SetNormalizedPositionAxis(float value, int axis);
  void SetContentAnchoredPosition(Vec2 position);
  void NotifyIfMoved();
  bool Active() const;

  bool dragging_ = false;
  Vec2 pointerStartLocal_{0.0f};
  Vec2 contentStartPosition_{0.0f};
  Vec2 prevPosition_{0.0f};
  Vec2 lastNotified_{0.0f};
  bool observed_ = false;  // lastNotified_ holds a position seen (the first one is not a move)
  // The content's corners in the viewport's space, kept with what they were worked out from: the
  // content's rectangle and the world stamps of both transforms (see Transform::worldStamp).
  struct Corners {
    bool known = false;
    Rect content;
    std::uint64_t contentStamp = 0, viewStamp = 0;
    Vec2 lo{0.0f}, hi{0.0f};
  };
  mutable Corners corners_;
};

EnumInfo HostEnumInfo(ScrollRect::MovementType*);

}  // namespace host
