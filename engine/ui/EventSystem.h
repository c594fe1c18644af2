#pragma once
// EventSystem: pointer and touch input for the UI of one runtime (Runtime::Service). The front
// end (or a test, or the input timeline) feeds pointer events in screen pixels from the
// bottom-left; each is handled when fed, against the layout last drawn (feed them between
// frames, before Tick, as the window's event pump does), so the same events always give the
// same result.
//
// Hit testing walks the root canvases in draw order (Canvas.h) and picks the last drawn graphic
// under the point that catches touches: its raycastTarget is on, every canvas group above it
// blocks raycasts, and no RectMask2D above it cuts the point off. A canvas group that is not
// interactable still stops the tap; its widgets ignore it (Selectable::IsInteractable).
// Delivery and event order: PointerEvents.h. A drag that starts on a widget that does not take
// drags (a button inside a scroll view) passes to the object that does, and the press is
// cancelled: the button gets its up, and no click.

#include <string_view>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEvents.h"

namespace host {

class Graphic;
class Object;
class Runtime;

class EventSystem {
 public:
  explicit EventSystem(Runtime& runtime);
  // The current runtime's event system.
  static EventSystem& Current();

  // Screen pixels a pressed pointer must move before a drag begins.
  float dragThreshold = 10.0f;

  void PointerDown(int pointerId, const Vec2& screen);
  // A move of a pressed pointer (drag), or of the mouse hovering.
  void PointerMove(int pointerId, const Vec2& screen);
  void PointerUp(int pointerId, const Vec2& screen);
  // Wheel steps at a point (positive y: away from the player, up).
  void Scroll(const Vec2& screen, const Vec2& steps);
  // Ends every pointer's press and drag (focus lost, scene change) without clicks.
  void CancelAll();

  // Presses and releases at the centre of the active UI object of that name, through the same
  // hit testing: a blocker over it takes the tap as it would a finger's. True when the tap
  // landed on that object or inside it; false (nothing delivered) when there is no such object
  // with a rectangle on a canvas or the point hits nothing.
  bool Click(std::string_view objectName);

  // Hears every click that lands (a finger's, the mouse's or Click's), on the object whose
  // handlers take it, before they run. A replay recorder writes them down.
  void SetClickListener(std::function<void(Object&)> listener) { clickListener_ = std::move(listener); }
  // While set, the player's pointers (fingers, the mouse, its wheel) reach only UI under root, as
  // if nothing else were there; Click by name is not limited. A replay being watched keeps the
  // player's taps off the crane's controls this way. Null, or once root is gone: no limit.
  void SetPointerScope(Object* root);

  // The graphics under a point that catch touches, topmost first.
  std::vector<Graphic*> RaycastAll(const Vec2& screen) const;
  // The object of the topmost one, or none.
  Object* Raycast(const Vec2& screen) const;
  // True when the pointer is over a UI object that catches touches (the game then ignores it).
  bool IsPointerOverUi(int pointerId) const;
  bool IsPointerOverUi(const Vec2& screen) const { return Raycast(screen) != nullptr; }

 private:
  struct Pointer {
    PointerEventData data;
    bool pressed = false;
    bool hovering = false;  // the mouse moves without a press
  };
  Pointer& Get(int pointerId);
  Pointer* Find(int pointerId);
  void UpdateEnter(Pointer& p, Object* hit);
  void Release(Pointer& p, Object* hit, bool allowClick);
  // The hit as a player's pointer may have it (none outside the pointer scope).
  Object* Scoped(Object* hit, int pointerId) const;

  Runtime& runtime_;
  std::vector<Pointer> pointers_;
  mutable std::vector<UiDrawItem> items_;  // the draw list raycasts walk, kept between them
  std::function<void(Object&)> clickListener_;
  Ref<Object> scope_;
};

}  // namespace host
