#pragma once
// Pointer events: what the EventSystem tells the components of the UI object under a pointer (a
// mouse or one finger). A component hears an event by deriving from the matching handler
// interface. An event goes to the object that was hit or, when that object has no enabled
// component handling it, to the nearest ancestor that has one; there every enabled handler
// component gets it, in component order. Enter and exit go to every object along the chain.
//
// Order for one pointer: enter, down; then while it moves past the drag threshold, begin drag
// and drag (once per movement); on release up, click (when released over the object that took
// the press and no drag took the press away), end drag; exit when it leaves (a finger leaves when
// lifted).

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace host {

class Object;

struct PointerEventData {
  int pointerId = 0;           // kMousePointerId, or a touch's finger id (0, 1, ...)
  Vec2 position{0.0f};         // screen pixels, from the bottom-left
  Vec2 delta{0.0f};            // since the previous event of this pointer
  Vec2 pressPosition{0.0f};
  Vec2 scrollDelta{0.0f};      // wheel steps (scroll events)
  bool dragging = false;
  bool eligibleForClick = false;
  int clickCount = 0;
  Ref<Object> pointerEnter;     // the object the pointer is over (the hit)
  Ref<Object> pointerPress;     // the object that took the press
  Ref<Object> rawPointerPress;  // what was hit when pressed
  Ref<Object> pointerDrag;      // the object that takes drags of this press
};

inline constexpr int kMousePointerId = -1;

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& e) = 0;
};

}  // namespace host
