#pragma once
// Slider: a value between minValue and maxValue (rounded to whole numbers with wholeNumbers),
// shown by stretching fillRect from the start edge to the value and placing handleRect at it,
// along `direction`. The value always reads clamped to the current range: setting it outside
// stores the nearest end, and a value set before the range changed reads clamped to the new one.
// onValueChanged is raised with the new value when setting changes what value reads (not
// through SetValueWithoutNotify). A press or a drag on the slider sets the value under the
// pointer, measured along the handle's parent rectangle (else the fill's parent).

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace host {

class RectTransform;

class Slider : public Selectable, public IDragHandler {
  HOST_COMPONENT(Slider)

 public:
  enum class Direction : std::int32_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  static void Describe(TypeBuilder<Slider>& b);

  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  // How far a pad or arrow step moves it (OnPadStep); 0: 1 with wholeNumbers, else a tenth of
  // the range.
  float padStep = 0.0f;
  Direction direction = Direction::LeftToRight;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  UiEvent<float> onValueChanged;

  float value() const;
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  // The value as 0..1 of the range (0 when the range is empty).
  float normalizedValue() const;
  void SetNormalizedValue(float n);

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  // A step along its length moves the value a tenth of the range (one, with whole numbers).
  bool OnPadStep(const Vec2& step) override;

  void OnEnable() override;
  void LateUpdate() override;

 private:
  float Clamp(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();
  void SetFromPointer(const PointerEventData& e);
  int axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }
  bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }

  float value_ = 0.0f;
};

EnumInfo HostEnumInfo(Slider::Direction*);

}  // namespace host
