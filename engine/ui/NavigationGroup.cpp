#include "engine/ui/NavigationGroup.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace host {

HOST_DEFINE_TYPE(NavigationGroup, "NavigationGroup")

namespace {

// The frame: this far outside the widget's rectangle, this thick.
constexpr float kFrameOutset = 3.0f;
constexpr float kFrameThickness = 4.0f;
// A direction held steps again after the delay, then at the repeat rate (real seconds).
constexpr float kRepeatDelaySeconds = 0.45f;
constexpr float kRepeatSeconds = 0.15f;
// Tops within this many pixels count as one row when finding the top-left widget.
constexpr float kRowPixels = 4.0f;

std::uint64_t gEnableCounter = 0;

// The live group of one frame, worked out once (every group and shortcut asks).
struct LiveCache {
  const Runtime* runtime = nullptr;
  std::uint64_t frame = 0;
  Ref<NavigationGroup> group;
  bool known = false;
};
LiveCache gLive;

struct ScreenBox {
  Vec2 min{0.0f}, max{0.0f};
  Vec2 centre() const { return (min + max) * 0.5f; }
};

ScreenBox BoxOf(const RectTransform* rt) {
  ScreenBox b;
  if (!rt) return b;
  Vec3 c[4];
  rt->GetWorldCorners(c);
  b.min = b.max = Vec2(c[0].x, c[0].y);
  for (const Vec3& p : c) {
    b.min = glm::min(b.min, Vec2(p.x, p.y));
    b.max = glm::max(b.max, Vec2(p.x, p.y));
  }
  return b;
}

ScreenBox BoxOf(const Selectable& widget) { return BoxOf(widget.rectTransform()); }

// The scroll view a widget sits in the content of, if any.
ScrollRect* ScrollViewOf(const Selectable& widget) {
  ScrollRect* view = widget.gameObject().GetComponentInParent<ScrollRect>();
  if (!view || !view->isActiveAndEnabled() || !view->content || !widget.transform().IsChildOf(view->content->transform()))
    return nullptr;
  return view;
}

ScreenBox ViewBoxOf(const ScrollRect& view) {
  return BoxOf(view.viewport ? view.viewport.get() : view.gameObject().GetComponent<RectTransform>());
}

bool Inside(const Vec2& p, const ScreenBox& b) { return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y; }

// Scrolls the view the least that shows the widget whole (as far as its content goes).
void ScrollIntoView(ScrollRect& view, const Selectable& widget) {
  const ScreenBox v = ViewBoxOf(view);
  const ScreenBox c = BoxOf(view.content.get());
  const ScreenBox w = BoxOf(widget);
  Vec2 n = view.normalizedPosition();
  const bool moves[2] = {view.horizontal, view.vertical};
  for (int a = 0; a < 2; ++a) {
    const float hidden = (c.max[a] - c.min[a]) - (v.max[a] - v.min[a]);
    if (!moves[a] || hidden <= 0.0f) continue;
    // How far the content must move (screen pixels) to bring the widget inside.
    const float move = w.max[a] > v.max[a] ? v.max[a] - w.max[a] : w.min[a] < v.min[a] ? v.min[a] - w.min[a] : 0.0f;
    n[a] -= move / hidden;
  }
  view.SetNormalizedPosition(n);
}

// The nearest widget from `from` in direction `dir`: distance along the way, with sideways
// distance counting double, so a step goes to the next one in line before one off to the side.
Selectable* Nearest(const std::vector<Selectable*>& widgets, const Selectable& from, const Vec2& dir) {
  const Vec2 p = BoxOf(from).centre();
  Selectable* best = nullptr;
  float bestScore = 0.0f;
  for (Selectable* w : widgets) {
    if (w == &from) continue;
    const Vec2 v = BoxOf(*w).centre() - p;
    const float along = glm::dot(v, dir);
    if (along < 1.0f) continue;
    const float score = along + 2.0f * std::fabs(v.x * dir.y - v.y * dir.x);
    if (!best || score < bestScore) {
      best = w;
      bestScore = score;
    }
  }
  return best;
}

Selectable* TopLeft(const std::vector<Selectable*>& widgets) {
  Selectable* best = nullptr;
  ScreenBox bestBox;
  for (Selectable* w : widgets) {
    const ScreenBox b = BoxOf(*w);
    const bool higher = b.max.y > bestBox.max.y + kRowPixels;
    const bool sameRowLefter = std::fabs(b.max.y - bestBox.max.y) <= kRowPixels && b.min.x < bestBox.min.x;
    if (!best || higher || sameRowLefter) {
      best = w;
      bestBox = b;
    }
  }
  return best;
}

void Strip(Object& frame, const Vec2& anchorMin, const Vec2& anchorMax, const Vec2& pivot, const Vec2& size,
           const Color& color) {
  Object* o = RT().CreateObject("Edge", &frame.transform());
  RectTransform& rt = RectTransform::Ensure(*o);
  rt.SetAnchorMin(anchorMin);
  rt.SetAnchorMax(anchorMax);
  rt.SetPivot(pivot);
  rt.SetSizeDelta(size);
  rt.SetAnchoredPosition(Vec2(0.0f));
  Image* img = o->AddComponent<Image>();
  img->color = color;
  img->raycastTarget = false;
}

}  // namespace

void NavigationGroup::Describe(TypeBuilder<NavigationGroup>& b) {
  b.Field("firstSelected", &NavigationGroup::firstSelected)
      .Field("cancelButton", &NavigationGroup::cancelButton)
      .Field("wholeScreen", &NavigationGroup::wholeScreen)
      .Field("highlightColor", &NavigationGroup::highlightColor);
}

bool NavigationGroup::CanReach(const Selectable& widget) {
  if (!widget.IsInteractable() || !widget.gameObject().activeInHierarchy()) return false;
  const ScreenBox b = BoxOf(widget);
  if (b.max.x - b.min.x < kMinPixels || b.max.y - b.min.y < kMinPixels) return false;
  // A widget scrolled out of its view is reached by scrolling, when the view itself is open.
  if (const ScrollRect* view = ScrollViewOf(widget); view && !Inside(b.centre(), ViewBoxOf(*view))) {
    const Object* hit = EventSystem::Current().Raycast(ViewBoxOf(*view).centre());
    return hit && hit->transform().IsChildOf(view->transform());
  }
  const Vec2 c = b.centre();
  if (c.x < 0.0f || c.y < 0.0f || c.x > static_cast<float>(Screen::width()) || c.y > static_cast<float>(Screen::height()))
    return false;
  const Object* hit = EventSystem::Current().Raycast(c);
  return hit && hit->transform().IsChildOf(widget.transform());
}

void NavigationGroup::Reachable(std::vector<Selectable*>& out) const {
  out.clear();
  if (wholeScreen) RT().AppendObjectsOfType(out);
  else gameObject().AppendComponentsInChildren(out);
  std::erase_if(out, [](const Selectable* w) { return !CanReach(*w); });
}

NavigationGroup* NavigationGroup::Live() {
  const Runtime* rt = Runtime::Current();
  if (!rt) return nullptr;
  if (gLive.known && gLive.runtime == rt && gLive.frame == Time::frameCount()) return gLive.group.get();
  Canvas::ForceUpdateCanvases();  // reach is judged on this frame's layout
  // Kept from frame to frame: a pad player's every frame asks.
  static std::vector<NavigationGroup*> groups;
  static std::vector<Selectable*> widgets;
  groups.clear();
  rt->AppendObjectsOfType(groups);
  NavigationGroup* live = nullptr;
  for (NavigationGroup* g : groups) {
    if (!g->isActiveAndEnabled() || (live && g->enabledOrder_ < live->enabledOrder_)) continue;
    g->Reachable(widgets);
    if (!widgets.empty()) live = g;
  }
  gLive = {rt, Time::frameCount(), Ref<NavigationGroup>(live), true};
  return live;
}

Selectable* NavigationGroup::selected() const { return selected_.get(); }

void NavigationGroup::OnEnable() {
  enabledOrder_ = ++gEnableCounter;
  gLive.known = false;  // it may be the live one from now on
  selected_.reset();  // a panel coming up starts on its first widget
  stepped_ = false;
  keyboardSteps_ = false;
}

void NavigationGroup::OnDisable() {
  ShowHighlight(false);
  if (gLive.group.get() == this) gLive.known = false;
}

void NavigationGroup::Select(Selectable* widget) {
  if (widget == selected_.get()) return;
  ShowHighlight(false);
  selected_ = Ref<Selectable>(widget);
  if (widget)
    if (ScrollRect* view = ScrollViewOf(*widget)) ScrollIntoView(*view, *widget);
}

void NavigationGroup::ShowHighlight(bool show) {
  Selectable* widget = selected_.get();
  if (!widget) show = false;
  if (widget) widget->SetPadSelected(show);
  shown_ = show;
  if (!show) {
    if (Object* h = highlight_.get(); h && h->activeSelf()) h->SetActive(false);
    return;
  }
  Object* h = highlight_.get();
  if (!h) {
    h = RT().CreateObject("PadHighlight", &widget->transform());
    RectTransform& rt = RectTransform::Ensure(*h);
    rt.SetAnchorMin(Vec2(0.0f));
    rt.SetAnchorMax(Vec2(1.0f));
    rt.SetSizeDelta(Vec2(2.0f * kFrameOutset));
    rt.SetAnchoredPosition(Vec2(0.0f));
    const float t = kFrameThickness;
    Strip(*h, {0, 1}, {1, 1}, {0.5f, 1}, {0, t}, highlightColor);
    Strip(*h, {0, 0}, {1, 0}, {0.5f, 0}, {0, t}, highlightColor);
    Strip(*h, {0, 0}, {0, 1}, {0, 0.5f}, {t, 0}, highlightColor);
    Strip(*h, {1, 0}, {1, 1}, {1, 0.5f}, {t, 0}, highlightColor);
    highlight_ = Ref<Object>(h);
  } else if (&h->transform().parent()->gameObject() != &widget->gameObject()) {
    h->transform().SetParent(&widget->transform(), false);
  }
  h->transform().SetAsLastSibling();  // drawn over the widget's own content
  if (!h->activeSelf()) h->SetActive(true);
}

void NavigationGroup::Update() {
  const InputState& in = RT().input();
  const bool arrowDown = in.GetKeyDown(Key::UpArrow) || in.GetKeyDown(Key::DownArrow) || in.GetKeyDown(Key::LeftArrow) ||
                         in.GetKeyDown(Key::RightArrow);
  // A pointer or keyboard player who is not working a panel costs nothing here (finding the live
  // group is a search) and sees no frame.
  if (!in.usingGamepad() && !keyboardSteps_ && !arrowDown) {
    ShowHighlight(false);
    repeatArmed_ = false;
    return;
  }
  // The keyboard works a panel as the pad does: the arrows step and Return presses, unless
  // something holds the input (a key or button being bound on a settings screen).
  const bool taken = inputHeld();
  const bool keys = Live() == this && !taken;
  const bool pressed = !taken && (in.GetKeyDown(Key::GamepadA) || (keys && in.GetKeyDown(Key::Return)));
  const bool backed = !taken && in.GetKeyDown(Key::GamepadB);
  // The arrow that first brings the highlight up in a panel only shows it, on the first widget:
  // a player sees where they are before anything moves (and Return then presses what they see).
  const bool firstShow = keys && arrowDown && !keyboardSteps_ && !in.usingGamepad();
  if (keys && arrowDown) keyboardSteps_ = true;
  // A pointer player (or a keyboard player who has not used the arrows here) costs nothing and
  // sees no frame; Return presses only once the arrows have shown the highlight.
  if ((!in.usingGamepad() && !keyboardSteps_) || Live() != this) {
    ShowHighlight(false);
    repeatArmed_ = false;
    return;
  }
  // The step this frame: a direction pressed, or one held on past the repeat delay since it was
  // pressed here (real time: menus are worked while the game is paused). A stick already held
  // when the panel came up does not wander through it.
  constexpr struct {
    Key key;
    float x, y;
  } kDirections[] = {{Key::GamepadUp, 0, 1},   {Key::GamepadDown, 0, -1}, {Key::GamepadLeft, -1, 0}, {Key::GamepadRight, 1, 0},
                     {Key::UpArrow, 0, 1},     {Key::DownArrow, 0, -1},   {Key::LeftArrow, -1, 0},  {Key::RightArrow, 1, 0}};
  const auto counts = [&](Key k) { return keys || (!taken && IsGamepadKey(k)); };
  std::optional<Vec2> dir;
  for (const auto& d : kDirections)
    if (counts(d.key) && in.GetKeyDown(d.key)) {
      dir = Vec2(d.x, d.y);
      repeatIn_ = kRepeatDelaySeconds;
      repeatArmed_ = true;
    }
  if (!dir) {
    std::optional<Vec2> held;
    for (const auto& d : kDirections)
      if (counts(d.key) && in.GetKey(d.key)) held = Vec2(d.x, d.y);
    repeatIn_ -= Time::unscaledDeltaTime();
    if (!held) repeatArmed_ = false;
    else if (repeatArmed_ && repeatIn_ <= 0.0f) {
      dir = held;
      repeatIn_ = kRepeatSeconds;
    }
  }
  if (firstShow) {
    dir.reset();
    repeatArmed_ = false;
  }
  const bool stepped = dir.has_value();
  Reachable(widgets_);
  const std::vector<Selectable*>& widgets = widgets_;
  const auto reachable = [&](const Selectable* w) { return w && std::find(widgets.begin(), widgets.end(), w) != widgets.end(); };
  Selectable* current = selected_.get();
  Selectable* first = firstSelected.get();
  // Until the player steps, the highlight waits on the first widget, which may come in late (a
  // result panel's Next once the pay has counted).
  if (!reachable(current) || (!stepped_ && current != first && reachable(first))) {
    Select(reachable(first) ? first : TopLeft(widgets));
    current = selected_.get();
  }
  if (current && stepped) {
    stepped_ = true;
    // A widget that takes the step itself (a slider along its length) keeps the highlight.
    if (!current->OnPadStep(*dir))
      if (Selectable* next = Nearest(widgets, *current, *dir)) Select(next);
  }
  ShowHighlight(true);
  if (pressed) {
    if (Selectable* w = selected_.get()) w->OnSubmit();
  } else if (backed) {
    if (Button* cancel = cancelButton.get(); cancel && cancel->gameObject().activeInHierarchy()) cancel->Press();
  }
}

}  // namespace host
