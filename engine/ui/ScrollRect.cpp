/*
 * Moves a content rectangle inside a view in answer to drags, wheel steps, velocity and direct
 * settings, and reports the moves. Bounds measures both rectangles in the view's local space, and
 * CalculateOffset turns that into the correction that closes a gap at an edge; the drag, wheel and
 * per-frame motion build on the two. Event handlers move the content as events arrive, while
 * LateUpdate applies velocity, springs back, measures drag speed and sends the change event.
 * Several moves within one frame therefore lead to a single notification.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

namespace host {

HOST_DEFINE_TYPE(ScrollRect, "ScrollRect")

EnumInfo HostEnumInfo(ScrollRect::MovementType*) { return {{{"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2}}}; }

void ScrollRect::Describe(TypeBuilder<ScrollRect>& b) {
  b.Field("content", &ScrollRect::content)
      .Field("viewport", &ScrollRect::viewport)
      .Field("horizontal", &ScrollRect::horizontal)
      .Field("vertical", &ScrollRect::vertical)
      .Field("movementType", &ScrollRect::movementType)
      .Field("elasticity", &ScrollRect::elasticity)
      .Field("inertia", &ScrollRect::inertia)
      .Field("decelerationRate", &ScrollRect::decelerationRate)
      .Field("scrollSensitivity", &ScrollRect::scrollSensitivity)
      .Field("onValueChanged", &ScrollRect::onValueChanged);
}

namespace {

// Slack in view units, so rounding in the transforms is not taken for a gap at an edge.
constexpr float kEdgeTolerance = 1e-3f;

// Critically damped approach of target (the usual game smoothing step).
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
  // Keeps the division below finite when elasticity is zero.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (speed + omega * change) * dt;
  speed = (speed - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // True when the step reached or passed the target; it then lands there with no speed left, so
  // the spring does not swing to the other side.
  if ((target - current > 0.0f) == (output > target)) {
    output = target;
    speed = 0.0f;
  }
  return output;
}

// How far past an edge a drag shows for a pull of `over` beyond it.
float RubberDelta(float over, float viewSize) {
  if (viewSize <= 0.0f) return 0.0f;
  // The shown distance grows ever more slowly and stays below viewSize: a pull of 100 in a view of
  // 200 shows about 43. The sign of the pull is kept.
  return (1.0f - 1.0f / (std::fabs(over) * 0.55f / viewSize + 1.0f)) * viewSize * (over < 0.0f ? -1.0f : 1.0f);
}

}  // namespace

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return gameObject().GetComponent<RectTransform>();
}

bool ScrollRect::Active() const { return isActiveAndEnabled() && content && viewRect(); }

bool ScrollRect::Bounds(Rect& view, Rect& contentBounds) const {
  RectTransform* vr = viewRect();
  RectTransform* c = content.get();
  if (!vr || !c) return false;
  // Both rectangles are synced before the stamps are read, because syncing can itself move a
  // Transform.
  view = vr->SyncUpwards();
  const Rect r = c->SyncUpwards();
  const std::uint64_t contentStamp = c->transform().worldStamp();
  const std::uint64_t viewStamp = vr->transform().worldStamp();
  // The corners are transformed again only when the content's rectangle or either world stamp
  // differs from what the stored result was built on.
  if (!corners_.known || std::memcmp(&r, &corners_.content, sizeof(Rect)) != 0 ||
      contentStamp != corners_.contentStamp || viewStamp != corners_.viewStamp) {
    Vec3 corners[4];
    c->WorldCornersOf(r, corners);
    // Starting from the extremes lets the first corner replace both values.
    Vec2 lo(std::numeric_limits<float>::max());
    Vec2 hi(std::numeric_limits<float>::lowest());
    for (const Vec3& w : corners) {
      const Vec3 l = vr->transform().InverseTransformPoint(w);
      lo = glm::min(lo, Vec2(l.x, l.y));
      hi = glm::max(hi, Vec2(l.x, l.y));
    }
    corners_ = Corners{true, r, contentStamp, viewStamp, lo, hi};
  }
  const Vec2 lo = corners_.lo, hi = corners_.hi;
  Vec2 size = hi - lo;
  Vec2 centre = (lo + hi) * 0.5f;
  // A content smaller than the view counts as view-sized, hanging from its pivot's side.
  const Vec2 excess = view.size() - size;
  const Vec2 pivot = c->pivot();
  for (int a = 0; a < 2; ++a)
    if (excess[a] > 0.0f) {
      // With a view of 200, a content of 100 and a pivot of 1, the centre drops by 50 and the size
      // becomes 200: the top edge stays put and the added space lies below.
      centre[a] -= excess[a] * (pivot[a] - 0.5f);
      size[a] = view.size()[a];
    }
  contentBounds = Rect(centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, size.x, size.y);
  return true;
}

// The result is what to add on top of delta. If the view spans 0 to 100 and the moved content -210
// to 90, the y offset is 10. Bounds makes the content at least view-sized, so a gap can open at
// one edge per axis, not both. An axis switched off gets no correction.
Vec2 ScrollRect::CalculateOffset(const Vec2& delta) const {
  Vec2 offset(0.0f);
  if (movementType == MovementType::Unrestricted) return offset;
  Rect view, cb;
  if (!Bounds(view, cb)) return offset;
  const Vec2 lo = cb.min() + delta;
  const Vec2 hi = cb.max() + delta;
  if (horizontal) {
    if (lo.x > view.xMin() + kEdgeTolerance) offset.x = view.xMin() - lo.x;
    else if (hi.x < view.xMax() - kEdgeTolerance) offset.x = view.xMax() - hi.x;
  }
  if (vertical) {
    if (hi.y < view.yMax() - kEdgeTolerance) offset.y = view.yMax() - hi.y;
    else if (lo.y > view.yMin() + kEdgeTolerance) offset.y = view.yMin() - lo.y;
  }
  return offset;
}

Vec2 ScrollRect::normalizedPosition() const {
  Rect view, cb;
  if (!Bounds(view, cb)) return Vec2(0.0f);
  Vec2 out;
  for (int a = 0; a < 2; ++a) {
    const float hidden = cb.size()[a] - view.size()[a];
    // With nothing hidden the division below would have no meaning, so the answer is 0 or 1 by the
    // side the content was pulled to.
    if (hidden <= kEdgeTolerance) out[a] = view.min()[a] > cb.min()[a] + kEdgeTolerance ? 1.0f : 0.0f;
    else out[a] = (view.min()[a] - cb.min()[a]) / hidden;
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(const Vec2& p) {
  SetNormalizedPositionAxis(p.x, 0);
  SetNormalizedPositionAxis(p.y, 1);
}

void ScrollRect::SetNormalizedPositionAxis(float value, int axis) {
  Rect view, cb;
  if (!Bounds(view, cb)) return;
  // NaN would pass through clamp unchanged and reach the content's position, so it becomes 0.
  value = std::clamp(std::isnan(value) ? 0.0f : value, 0.0f, 1.0f);
  const float hidden = cb.size()[axis] - view.size()[axis];
  // With the view at 0 to 100 and a content of 300, a value of 0.25 puts the content's lower edge
  // at -50, and 1 puts it at -200, where the top edges meet.
  const float targetMin = view.min()[axis] - value * hidden;
  const float delta = targetMin - cb.min()[axis];
  velocity[axis] = 0.0f;
  if (std::fabs(delta) <= 0.01f) return;
  // The content is a child of the viewport (or of something not scaled against it), so a move
  // in the view's units is a move of its anchored position.
  Vec2 position = content->anchoredPosition();
  position[axis] += delta;
  content->SetAnchoredPosition(position);
  // Keeps LateUpdate from reading this jump as drag speed.
  prevPosition_ = content->anchoredPosition();
}

// Holds the content still on an axis that is switched off. Callers check content first, as it is
// used here without a test.
void ScrollRect::SetContentAnchoredPosition(Vec2 position) {
  const Vec2 now = content->anchoredPosition();
  if (!horizontal) position.x = now.x;
  if (!vertical) position.y = now.y;
  if (position != now) content->SetAnchoredPosition(position);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (!Active()) return;
  Vec2 local;
  if (!viewRect()->ScreenPointToLocalPoint(e.position, local)) return;
  pointerStartLocal_ = local;
  contentStartPosition_ = content->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || !Active()) return;
  Vec2 local;
  if (!viewRect()->ScreenPointToLocalPoint(e.position, local)) return;
  // Measured from where the drag began, not from the last event, so the correction below does not
  // build up from one event to the next.
  Vec2 position = contentStartPosition_ + (local - pointerStartLocal_);
  const Vec2 offset = CalculateOffset(position - content->anchoredPosition());
  // This puts the content exactly at the edge; the elastic case then gives back part of the pull,
  // about 43 of 100 in a view of 200.
  position += offset;
  if (movementType == MovementType::Elastic) {
    const Vec2 viewSize = viewRect()->rect().size();
    for (int a = 0; a < 2; ++a)
      if (offset[a] != 0.0f) position[a] -= RubberDelta(offset[a], viewSize[a]);
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!Active()) return;
  Vec2 delta = e.scrollDelta;
  delta.y = -delta.y;  // wheel up shows what is above
  if (vertical && !horizontal) {
    // A view that scrolls along one axis takes the stronger of the two wheel directions, so a
    // sideways wheel works on a vertical list too.
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0.0f;
  }
  if (horizontal && !vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0.0f;
  }
  Vec2 position = content->anchoredPosition() + delta * scrollSensitivity;
  if (movementType == MovementType::Clamped) position += CalculateOffset(position - content->anchoredPosition());
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEnable() {
  if (RectTransform* c = content.get()) prevPosition_ = c->anchoredPosition();
  // The first LateUpdate after enabling only records the place and sends no event.
  observed_ = false;
}

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity = Vec2(0.0f);
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.get();
  if (!c || !viewRect()) return;
  const float dt = Time::unscaledDeltaTime();
  // A zero step would divide by zero in the drag speed below; the position is still recorded and
  // reported.
  if (dt > 0.0f) {
    const Vec2 offset = CalculateOffset(Vec2(0.0f));
    if (!dragging_ && (offset != Vec2(0.0f) || velocity != Vec2(0.0f))) {
      Vec2 position = c->anchoredPosition();
      for (int a = 0; a < 2; ++a) {
        if (!(a == 0 ? horizontal : vertical)) {
          velocity[a] = 0.0f;
          continue;
        }
        if (movementType == MovementType::Elastic && offset[a] != 0.0f) {
          float speed = velocity[a];
          // The spring works on the anchored position, whose distance to the edge is the offset,
          // and carries the current velocity into its motion.
          position[a] = SmoothDamp(position[a], position[a] + offset[a], speed, elasticity, dt);
          if (std::fabs(speed) < 1.0f) speed = 0.0f;
          velocity[a] = speed;
        } else {
          // Move first, then decay: a velocity set this frame always moves the content.
          position[a] += velocity[a] * dt;
          // The power makes the decay independent of frame rate: at 0.135, a velocity of 100 is
          // 13.5 after one second, however many frames that took.
          velocity[a] = inertia ? velocity[a] * std::pow(decelerationRate, dt) : 0.0f;
          if (std::fabs(velocity[a]) < 1.0f) velocity[a] = 0.0f;
        }
      }
      if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
      SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia) {
      const Vec2 dragVelocity = (c->anchoredPosition() - prevPosition_) / dt;
      // Blends toward the measured speed, by about a sixth per frame at 60 frames per second, so
      // one uneven frame does not decide the speed at release.
      velocity += (dragVelocity - velocity) * std::min(1.0f, dt * 10.0f);
    }
  }
  prevPosition_ = c->anchoredPosition();
  NotifyIfMoved();
}

void ScrollRect::NotifyIfMoved() {
  const Vec2 now = content->anchoredPosition();
  const bool first = !observed_;
  observed_ = true;
  if (!first && now == lastNotified_) return;
  lastNotified_ = now;
  if (!first) onValueChanged.InvokeFrom(this, normalizedPosition());
}

}  // namespace host
