/*
 * Turns presses, moves, releases and scrolls into calls on handler components. Pointer input finds
 * the topmost graphic under the point by walking the canvas draw list backwards, then climbs from
 * it to the nearest ancestor with an enabled handler for that event. What a press found is
 * remembered per pointer id, so later drag calls and the release go to the object that was pressed
 * or dragged, wherever the pointer is by then. Targets are held as Ref handles, because handlers
 * may destroy objects between steps.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace host {
namespace {

// The pointer id Click uses, apart from the mouse and any real finger.
constexpr int kClickPointerId = 1000;

template <class Handler>
bool HasHandler(const Object& o) {
  for (const auto& c : o.components())
    if (c->isActiveAndEnabled() && dynamic_cast<Handler*>(c.get())) return true;
  return false;
}

// Runs f on every enabled handler component of o, in component order. A handler may change the
// object's components or destroy things: walk handles taken beforehand.
template <class Handler, class F>
bool Execute(Object* o, F&& f) {
  if (!o || !o->activeInHierarchy()) return false;
  std::vector<Ref<Component>> snapshot;
  for (const auto& c : o->components())
    if (dynamic_cast<Handler*>(c.get())) snapshot.emplace_back(c.get());
  bool any = false;
  for (auto& ref : snapshot) {
    Component* c = ref.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    f(*dynamic_cast<Handler*>(c));
    any = true;
  }
  return any;
}

// The hit object or its nearest ancestor with an enabled handler.
template <class Handler>
Object* HandlerOf(Object* hit) {
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    if (HasHandler<Handler>(t->gameObject())) return &t->gameObject();
  return nullptr;
}

// Returns the object that was chosen, so a press can remember who took it; null means nothing up
// the chain has an enabled handler.
template <class Handler, class F>
Object* ExecuteHierarchy(Object* hit, F&& f) {
  Object* target = HandlerOf<Handler>(hit);
  if (target) Execute<Handler>(target, f);
  return target;
}

bool InChain(const Object* o, const std::vector<Object*>& chain) {
  return std::find(chain.begin(), chain.end(), o) != chain.end();
}

std::vector<Object*> ChainOf(Object* o) {
  std::vector<Object*> chain;
  for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent()) chain.push_back(&t->gameObject());
  return chain;
}

}  // namespace

EventSystem::EventSystem(Runtime& runtime) : runtime_(runtime) {}

EventSystem& EventSystem::Current() { return RT().Service<EventSystem>(); }

EventSystem::Pointer* EventSystem::Find(int pointerId) {
  for (Pointer& p : pointers_)
    if (p.data.pointerId == pointerId) return &p;
  return nullptr;
}

EventSystem::Pointer& EventSystem::Get(int pointerId) {
  if (Pointer* p = Find(pointerId)) return *p;
  pointers_.emplace_back();
  pointers_.back().data.pointerId = pointerId;
  return pointers_.back();
}

namespace {

// A graphic outside its mask's clip rectangle lets the pointer through to what lies behind, even
// where its own shape would contain the point.
bool Catches(const UiDrawItem& item, const Vec2& screen) {
  const Graphic* g = item.graphic;
  if (!g->raycastTarget || !item.blocksRaycasts) return false;
  if (item.clipped && !item.clipRect.Contains(screen)) return false;
  return g->Raycast(screen);
}

}  // namespace

std::vector<Graphic*> EventSystem::RaycastAll(const Vec2& screen) const {
  Canvas::CollectDrawList(items_);
  std::vector<Graphic*> hits;
  for (auto it = items_.rbegin(); it != items_.rend(); ++it)
    if (Catches(*it, screen)) hits.push_back(it->graphic);
  return hits;
}

Object* EventSystem::Raycast(const Vec2& screen) const {
  // Asked every frame the mouse moves: the draw list is kept, and the first hit is the answer.
  Canvas::CollectDrawList(items_);
  for (auto it = items_.rbegin(); it != items_.rend(); ++it)
    if (Catches(*it, screen)) return &it->graphic->gameObject();
  return nullptr;
}

bool EventSystem::IsPointerOverUi(int pointerId) const {
  // A pointer neither pressed nor hovering, such as a lifted finger, is over nothing, whatever
  // position it last had.
  for (const Pointer& p : pointers_)
    if (p.data.pointerId == pointerId && (p.pressed || p.hovering)) return Raycast(p.data.position) != nullptr;
  return false;
}

// Compares the ancestor chains of the old and new hit, so shared ancestors get no call: going from
// child A to child B of one panel exits A, enters B and leaves the panel alone. Exits run before
// enters, both from the innermost object outwards. pointerEnter is already the new object when
// handlers read it.
void EventSystem::UpdateEnter(Pointer& p, Object* hit) {
  PointerEventData& e = p.data;
  Object* old = e.pointerEnter.get();
  if (old == hit) return;
  const std::vector<Object*> oldChain = ChainOf(old);
  const std::vector<Object*> newChain = ChainOf(hit);
  e.pointerEnter = Ref<Object>(hit);
  std::vector<Ref<Object>> leaving, entering;
  for (Object* o : oldChain)
    if (!InChain(o, newChain)) leaving.emplace_back(o);
  for (Object* o : newChain)
    if (!InChain(o, oldChain)) entering.emplace_back(o);
  for (auto& o : leaving) Execute<IPointerExitHandler>(o.get(), [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
  for (auto& o : entering) Execute<IPointerEnterHandler>(o.get(), [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
}

void EventSystem::PointerDown(int pointerId, const Vec2& screen) {
  Pointer& p = Get(pointerId);
  if (p.pressed) Release(p, nullptr, false);  // a second press without a release: end the first
  PointerEventData& e = p.data;
  e.delta = p.hovering ? screen - e.position : Vec2(0.0f);
  e.position = screen;
  e.pressPosition = screen;
  e.scrollDelta = Vec2(0.0f);
  e.dragging = false;
  e.eligibleForClick = true;
  e.clickCount = 0;
  Object* hit = Scoped(Raycast(screen), pointerId);
  UpdateEnter(p, hit);
  e.rawPointerPress = Ref<Object>(hit);
  Object* pressed = ExecuteHierarchy<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
  // A widget that handles clicks but not presses still has to be remembered, since Release clicks
  // only when the click handler under the release is this same object.
  if (!pressed) pressed = HandlerOf<IPointerClickHandler>(hit);
  e.pointerPress = Ref<Object>(pressed);
  e.pointerDrag = Ref<Object>(HandlerOf<IDragHandler>(hit));
  p.pressed = true;
}

void EventSystem::PointerMove(int pointerId, const Vec2& screen) {
  Pointer& p = Get(pointerId);
  PointerEventData& e = p.data;
  e.delta = screen - e.position;
  e.position = screen;
  if (!p.pressed) {
    if (pointerId != kMousePointerId) return;  // a finger off the glass has no position
    p.hovering = true;
    UpdateEnter(p, Raycast(screen));
    return;
  }
  UpdateEnter(p, Raycast(screen));
  Object* drag = e.pointerDrag.get();
  if (!drag) return;
  // Measured from the press point, not from the last move, so slow drags count too: with a
  // threshold of 10, moves of 4 along one line begin the drag on the third.
  if (!e.dragging && glm::length(screen - e.pressPosition) >= dragThreshold) {
    Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
    e.dragging = true;
    if (Object* press = e.pointerPress.get(); press != drag) {
      // The drag takes the press over: the pressed widget lets go without a click.
      Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
      e.eligibleForClick = false;
      e.pointerPress.reset();
      e.rawPointerPress.reset();
    }
  }
  // The move that crosses the threshold gets its OnDrag as well, right after OnBeginDrag.
  // pointerDrag is read again because the handlers just run may have destroyed the object.
  if (e.dragging && e.delta != Vec2(0.0f))
    Execute<IDragHandler>(e.pointerDrag.get(), [&](IDragHandler& h) { h.OnDrag(e); });
}

void EventSystem::PointerUp(int pointerId, const Vec2& screen) {
  Pointer* p = Find(pointerId);
  if (!p || !p->pressed) return;  // a release without a press (it began off the window)
  p->data.delta = screen - p->data.position;
  p->data.position = screen;
  Release(*p, Scoped(Raycast(screen), pointerId), true);
}

void EventSystem::SetPointerScope(Object* root) {
  scope_ = Ref<Object>(root);
}

// Outside the scope a hit becomes null, which callers treat as empty space. The pointer id that
// Click uses is exempt.
Object* EventSystem::Scoped(Object* hit, int pointerId) const {
  const Object* root = scope_.get();
  // A scope whose root has gone (its scene was left) limits nothing.
  if (!root || !hit || pointerId == kClickPointerId) return hit;
  return hit->transform().IsChildOf(root->transform()) ? hit : nullptr;
}

// Order matters: the press is let go first, then comes the click, then the end of the drag, and
// only afterwards is the state cleared, so handlers still see the press and drag in e. Without
// allowClick, as when a press is cancelled, no click follows.
void EventSystem::Release(Pointer& p, Object* hit, bool allowClick) {
  PointerEventData& e = p.data;
  Object* press = e.pointerPress.get();
  Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
  if (allowClick && press && e.eligibleForClick && HandlerOf<IPointerClickHandler>(hit) == press) {
    e.clickCount = 1;
    // The listener hears of the click first, since the click handlers may destroy the pressed
    // object.
    if (clickListener_) clickListener_(*press);
    Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
  }
  if (e.dragging) Execute<IEndDragHandler>(e.pointerDrag.get(), [&](IEndDragHandler& h) { h.OnEndDrag(e); });
  e.dragging = false;
  e.eligibleForClick = false;
  e.pointerPress.reset();
  e.rawPointerPress.reset();
  e.pointerDrag.reset();
  p.pressed = false;
  // A lifted finger leaves what it was over; the mouse stays where it is.
  UpdateEnter(p, e.pointerId == kMousePointerId ? hit : nullptr);
}

void EventSystem::Scroll(const Vec2& screen, const Vec2& steps) {
  Pointer& p = Get(kMousePointerId);
  PointerEventData& e = p.data;
  e.delta = screen - e.position;
  e.position = screen;
  e.scrollDelta = steps;
  ExecuteHierarchy<IScrollHandler>(Scoped(Raycast(screen), kMousePointerId), [&](IScrollHandler& h) { h.OnScroll(e); });
  e.scrollDelta = Vec2(0.0f);
}

void EventSystem::CancelAll() {
  for (Pointer& p : pointers_) {
    if (p.pressed) Release(p, nullptr, false);
    // Release has already emptied the hover of a pressed pointer; this covers those that merely
    // hover.
    UpdateEnter(p, nullptr);
    p.hovering = false;
  }
}

// Simulates a click at the centre of the named object, through the same raycast as real input.
// Whatever is on top there gets the press, even if it is an unrelated object; the result is then
// false.
bool EventSystem::Click(std::string_view objectName) {
  Canvas::ForceUpdateCanvases();
  Object* o = runtime_.Find(objectName);
  if (!o) return false;
  const RectTransform* rt = o->GetComponent<RectTransform>();
  if (!rt || !o->GetComponentInParent<Canvas>()) return false;
  const Vec3 c = rt->worldCenter();
  const Vec2 at(c.x, c.y);
  Object* hit = Raycast(at);
  if (!hit) return false;
  // Worked out before the press, whose handlers may destroy either object.
  const bool landed = hit->transform().IsChildOf(o->transform());
  PointerDown(kClickPointerId, at);
  PointerUp(kClickPointerId, at);
  return landed;
}

}  // namespace host
