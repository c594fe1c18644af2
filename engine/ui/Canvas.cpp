#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/scene/Screen.h"

namespace host {

HOST_DEFINE_TYPE(Canvas, "Canvas")

EnumInfo HostEnumInfo(Canvas::ScaleMode*) { return {{{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}}}; }

void Canvas::Describe(TypeBuilder<Canvas>& b) {
  b.Field("scaleMode", &Canvas::scaleMode)
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("scaleFactor", &Canvas::constantScaleFactor_)
      .Field("sortingOrder", &Canvas::sortingOrder);
}

float Canvas::ScaleForScreen(const Vec2& screen, const Vec2& reference, float match) {
  if (reference.x <= 0.0f || reference.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) return 1.0f;
  const float m = std::clamp(match, 0.0f, 1.0f);
  const float logWidth = std::log2(screen.x / reference.x);
  const float logHeight = std::log2(screen.y / reference.y);
  return std::exp2(logWidth + (logHeight - logWidth) * m);
}

namespace {
Vec2 ScreenSize() { return Vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())); }
}  // namespace

float Canvas::scaleFactor() const {
  if (!isRootCanvas()) {
    const Transform* p = transform().parent();
    const Canvas* root = p ? p->gameObject().GetComponentInParent<Canvas>() : nullptr;
    return root ? root->scaleFactor() : 1.0f;
  }
  if (scaleMode == ScaleMode::ConstantPixelSize) return constantScaleFactor_ > 0.0f ? constantScaleFactor_ : 1.0f;
  return ScaleForScreen(ScreenSize(), referenceResolution, matchWidthOrHeight);
}

void Canvas::SetScaleFactor(float factor) {
  if (!(factor > 0.0f)) {
    log::Warning("Canvas '{}': scale factor {} ignored, it must be positive", gameObject().name, factor);
    return;
  }
  constantScaleFactor_ = factor;
}

Rect Canvas::pixelRect() const {
  const Vec2 s = ScreenSize();
  return Rect(0.0f, 0.0f, s.x, s.y);
}

bool Canvas::isRootCanvas() const {
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (t->gameObject().GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) root = c;
  return root;
}

RectTransform* Canvas::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

void Canvas::Refresh() {
  if (!isRootCanvas()) return;
  RectTransform* rt = rectTransform();
  if (!rt) return;  // Ensure'd by UpdateLayout; a canvas that has never laid out has no rectangle yet
  const Vec2 screen = ScreenSize();
  const float s = scaleFactor();
  Transform& t = transform();
  // World positions under the canvas are screen pixels: the pivot sits at its share of the
  // screen and a canvas unit is s pixels.
  const Vec2 pivotPixels = rt->pivot_ * screen;
  const Vec3 position(pivotPixels.x, pivotPixels.y, t.localPosition().z);
  if (t.parent()) {
    // Under a plain object: place it in the world all the same.
    if (t.position() != position) t.SetPosition(position);
  }
  const Vec3 local = t.parent() ? t.localPosition() : position;
  rt->DriveAsRoot(screen / s, local);
  if (t.localRotation() != kIdentityQuat) t.SetLocalRotation(kIdentityQuat);
  if (t.localScale() != Vec3(s, s, s)) t.SetLocalScale(Vec3(s, s, s));
}

bool Canvas::LayoutNodesCurrent() const {
  return layoutHierarchy_ == Object::HierarchyEpoch() && layoutContents_ == Object::ContentsEpoch();
}

void Canvas::GatherLayoutNodes() {
  layoutNodes_.clear();
  sizingNodes_.clear();
  layoutHierarchy_ = Object::HierarchyEpoch();
  layoutContents_ = Object::ContentsEpoch();
  static const ComponentMatch<ContentSizeFitter> isFitter;
  static const ComponentMatch<GridLayoutGroup> isGrid;
  static const ComponentMatch<RectTransform> isRect;
  const auto gather = [&](const auto& self, Object& o, int parent) -> void {
    if (!o.activeSelf()) return;
    LayoutNode n;
    n.parent = parent;
    // The first of each kind, as GetComponent finds them.
    for (const auto& c : o.components()) {
      if (!n.fitter) n.fitter = isFitter(c.get());
      if (!n.grid) n.grid = isGrid(c.get());
      if (!n.rect) n.rect = isRect(c.get());
    }
    if (n.rect) n.transform = &n.rect->transform();
    const int index = static_cast<int>(layoutNodes_.size());
    if (n.fitter || n.grid) sizingNodes_.push_back(layoutNodes_.size());
    layoutNodes_.push_back(n);
    for (Transform* child : o.transform().children()) self(self, child->gameObject(), index);
  };
  gather(gather, gameObject(), -1);
  layoutRects_.resize(layoutNodes_.size());
}

void Canvas::UpdateLayout() {
  if (!isRootCanvas()) return;
  RectTransform::Ensure(gameObject());
  Refresh();
  if (!LayoutNodesCurrent()) GatherLayoutNodes();
  // Fitters and grids first, parents before children.
  for (const std::size_t i : sizingNodes_) {
    const LayoutNode& n = layoutNodes_[i];
    if (n.fitter && n.fitter->enabled()) n.fitter->SetLayout();
    if (n.grid && n.grid->enabled()) n.grid->LayoutIfChanged();
  }
  // Then every rectangle from the top, each in its parent's (a zero-size one when the parent has
  // none). The root canvas was refreshed above and canvases below it drive nothing, so none needs
  // a refresh here.
  if (!LayoutNodesCurrent()) GatherLayoutNodes();
  const RectTransform* own = rectTransform();
  const Rect top = own ? own->parentRect() : Rect();
  for (std::size_t i = 0; i < layoutNodes_.size(); ++i) {
    LayoutNode& n = layoutNodes_[i];
    const Rect parent = n.parent < 0 ? top : layoutRects_[static_cast<std::size_t>(n.parent)];
    if (!n.rect) {
      layoutRects_[i] = Rect();
      continue;
    }
    const std::uint32_t version = n.rect->version_;
    const std::uint64_t local = n.transform->localStamp();
    if (n.still && version == n.seenVersion && local == n.seenLocal &&
        std::memcmp(&parent, &n.seenParent, sizeof(Rect)) == 0)
      continue;  // layoutRects_[i] still holds its rectangle
    n.rect->SyncIn(parent);
    layoutRects_[i] = n.rect->RectIn(parent);
    n.still = n.rect->version_ == version && n.transform->localStamp() == local;
    n.seenParent = parent;
    n.seenVersion = version;
    n.seenLocal = local;
  }
}

void Canvas::LateUpdate() { UpdateLayout(); }

namespace {

// Root lists kept for the frame's layout and drawing, one per nesting depth (a layout may ask
// for the list again); a deque, so a deeper one added leaves the ones in use where they are.
class KeptRoots {
 public:
  KeptRoots() {
    if (lists_.size() <= depth_) lists_.emplace_back();
    list_ = &lists_[depth_++];
    Canvas::RootCanvasesInDrawOrder(*list_);
  }
  ~KeptRoots() { --depth_; }
  KeptRoots(const KeptRoots&) = delete;
  KeptRoots& operator=(const KeptRoots&) = delete;
  const std::vector<Canvas*>& list() const { return *list_; }

 private:
  static inline std::deque<std::vector<Canvas*>> lists_;
  static inline std::size_t depth_ = 0;
  std::vector<Canvas*>* list_;
};

}  // namespace

void Canvas::ForceUpdateCanvases() {
  const KeptRoots roots;
  for (Canvas* c : roots.list()) c->UpdateLayout();
}

std::vector<Canvas*> Canvas::RootCanvasesInDrawOrder() {
  std::vector<Canvas*> roots;
  RootCanvasesInDrawOrder(roots);
  return roots;
}

void Canvas::RootCanvasesInDrawOrder(std::vector<Canvas*>& out) {
  out.clear();
  Runtime* rt = Runtime::Current();
  if (!rt) return;
  rt->AppendObjectsOfType(out);
  std::erase_if(out, [](const Canvas* c) { return !c->isRootCanvas(); });
  // By sorting order, equal ones in creation order: an insertion sort, as stable as
  // std::stable_sort but without its buffer (there are a handful of root canvases).
  for (std::size_t i = 1; i < out.size(); ++i)
    for (std::size_t j = i; j > 0 && out[j]->sortingOrder < out[j - 1]->sortingOrder; --j) std::swap(out[j], out[j - 1]);
}

namespace {

struct WalkState {
  CanvasGroup::Combined groups;
  bool clipped = false;
  Rect clip;
};

void CollectTree(Object& o, WalkState state, int sortingOrder, std::vector<UiDrawItem>& out) {
  if (!o.activeSelf()) return;
  static const ComponentMatch<CanvasGroup> isGroup;
  static const ComponentMatch<RectMask2D> isMask;
  static const ComponentMatch<Graphic> isGraphic;
  for (const auto& c : o.components()) {
    if (!c->enabled()) continue;
    if (const auto* g = isGroup(c.get())) {
      g->ApplyTo(state.groups);
    } else if (const auto* m = isMask(c.get())) {
      const Rect r = m->screenRect();
      state.clip = state.clipped ? state.clip.Intersect(r) : r;
      state.clipped = true;
    }
  }
  for (const auto& c : o.components())
    if (auto* g = isGraphic(c.get()); g && g->enabled())
      out.push_back(UiDrawItem{g, state.groups.alpha, state.groups.blocksRaycasts, state.groups.interactable,
                               state.clipped, state.clip, sortingOrder});
  for (Transform* child : o.transform().children()) CollectTree(child->gameObject(), state, sortingOrder, out);
}

}  // namespace

void Canvas::CollectDrawItems(std::vector<UiDrawItem>& out) {
  if (!gameObject().activeInHierarchy()) return;
  // Groups above the canvas object count too.
  WalkState state;
  if (const Transform* p = transform().parent()) state.groups = CanvasGroup::Combine(p->gameObject());
  CollectTree(gameObject(), state, sortingOrder, out);
}

void Canvas::CollectDrawList(std::vector<UiDrawItem>& out) {
  out.clear();
  const KeptRoots roots;
  for (Canvas* c : roots.list()) c->CollectDrawItems(out);
}

}  // namespace host
