/*
 * Turns pointer positions and pad steps into one stored number and shows it through the anchors of
 * the fill and the handle. Both kinds of input reach Set, which clamps, redraws and then raises
 * the event, so listeners run with the new value already shown. Reads clamp again, because the
 * range fields are public and can change after the value was stored.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

namespace host {

HOST_DEFINE_TYPE(Slider, "Slider")

EnumInfo HostEnumInfo(Slider::Direction*) {
  return {{{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}}};
}

void Slider::Describe(TypeBuilder<Slider>& b) {
  b.Base<Selectable>()
      .Field("minValue", &Slider::minValue)
      .Field("maxValue", &Slider::maxValue)
      .Field("wholeNumbers", &Slider::wholeNumbers)
      .Field("padStep", &Slider::padStep)
      .Field("value", &Slider::value_)
      .Field("direction", &Slider::direction)
      .Field("fillRect", &Slider::fillRect)
      .Field("handleRect", &Slider::handleRect)
      .Field("onValueChanged", &Slider::onValueChanged);
}

float Slider::Clamp(float v) const {
  // std::clamp needs its low end first, and minValue may be the larger of the two.
  const float lo = std::min(minValue, maxValue);
  const float hi = std::max(minValue, maxValue);
  if (std::isnan(v)) v = lo;  // a NaN would stick: it compares unequal to everything
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

float Slider::value() const { return Clamp(value_); }

void Slider::SetValue(float v) { Set(v, true); }

void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
  // Read through the clamp, not from value_: a stored 8 under a maxValue lowered to 5 reads 5, so
  // setting 5 raises nothing.
  const float before = value();
  value_ = Clamp(v);
  UpdateVisuals();
  if (notify && value_ != before) onValueChanged.InvokeFrom(this, value_);
}

float Slider::normalizedValue() const {
  // Equal ends would divide by zero below. An inverted range works: from 10 to 0, the value 7.5
  // gives -2.5 / -10 = 0.25.
  if (maxValue == minValue) return 0.0f;
  return std::clamp((value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * std::clamp(n, 0.0f, 1.0f)); }

void Slider::UpdateVisuals() {
  const int a = axis();
  const float n = normalizedValue();
  if (RectTransform* fill = fillRect.get()) {
    Vec2 lo = fill->anchorMin(), hi = fill->anchorMax();
    // Only the anchors along the axis change. At n = 0.25 a reversed fill spans 0.75 to 1 and its
    // handle sits at 0.75.
    lo[a] = reversed() ? 1.0f - n : 0.0f;
    hi[a] = reversed() ? 1.0f : n;
    if (lo != fill->anchorMin()) fill->SetAnchorMin(lo);
    if (hi != fill->anchorMax()) fill->SetAnchorMax(hi);
  }
  if (RectTransform* handle = handleRect.get()) {
    Vec2 lo = handle->anchorMin(), hi = handle->anchorMax();
    lo[a] = hi[a] = reversed() ? 1.0f - n : n;
    if (lo != handle->anchorMin()) handle->SetAnchorMin(lo);
    if (hi != handle->anchorMax()) handle->SetAnchorMax(hi);
  }
}

void Slider::SetFromPointer(const PointerEventData& e) {
  RectTransform* track = nullptr;
  if (RectTransform* h = handleRect.get(); h && h->transform().parent())
    track = h->transform().parent()->gameObject().GetComponent<RectTransform>();
  if (!track)
    if (RectTransform* f = fillRect.get(); f && f->transform().parent())
      track = f->transform().parent()->gameObject().GetComponent<RectTransform>();
  if (!track) return;
  Vec2 local;
  if (!track->ScreenPointToLocalPoint(e.position, local)) return;
  const Rect r = track->rect();
  const int a = axis();
  if (r.size()[a] <= 0.0f) return;
  // With a track from -100 and 200 long, a local -50 gives 0.25, or 0.75 when reversed. Past the
  // ends it stays at 0 or 1.
  float n = std::clamp((local[a] - r.min()[a]) / r.size()[a], 0.0f, 1.0f);
  if (reversed()) n = 1.0f - n;
  SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (IsInteractable()) SetFromPointer(e);
}

void Slider::OnDrag(PointerEventData& e) {
  if (IsInteractable()) SetFromPointer(e);
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

void Slider::LateUpdate() {
  Selectable::LateUpdate();
  UpdateVisuals();  // the range may have been changed directly
}

bool Slider::OnPadStep(const Vec2& step) {
  const float along = step[axis()];
  if (along == 0.0f || !IsInteractable()) return false;
  const float by = padStep > 0.0f ? padStep : wholeNumbers ? 1.0f : (maxValue - minValue) / 10.0f;
  // A left step (along < 0) on a RightToLeft slider goes up.
  const bool up = (along > 0.0f) != reversed();  // towards maxValue
  SetValue(value() + (up ? by : -by));
  // Also true at the end of the range, so the highlight stays on the slider.
  return true;
}

}  // namespace host
