#pragma once
// Selectable: the base of the widgets a player operates (Button, Toggle, Slider). It knows
// whether it can be used (interactable, and every canvas group above it interactable, and the
// component active and enabled) and shows its state on its target graphic by a transition:
//   ColorTint   the target graphic's tint is the state's colour × colorMultiplier;
//   SpriteSwap  the target image shows the state's sprite (none: its own sprite).
// States: Disabled when it cannot be used, else Pressed while a pointer that went down on it is
// over it, Highlighted while a pointer is over it or a gamepad's highlight is on it
// (NavigationGroup), else Normal. The look follows the state at
// once on pointer events and once a frame (LateUpdate) for changes of interactable.
//
// A widget that dims its content when disabled (Button does) also draws every label under it at
// disabledColor's alpha while it cannot be used, and its target at that alpha too when its
// transition would not show the state (None, or SpriteSwap without a disabled sprite): a dead
// button looks dead whatever its colours. Pictures under it keep their look (a lock on a locked
// level is the state itself), and a nested widget's labels are left to that widget.

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Sprite.h"

namespace host {

class Graphic;
class Image;
class RectTransform;

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
  HOST_COMPONENT(Selectable)

 public:
  enum class Transition : std::int32_t { None, ColorTint, SpriteSwap };
  enum class State : std::int32_t { Normal, Highlighted, Pressed, Disabled };

  static void Describe(TypeBuilder<Selectable>& b);
  ~Selectable() override = 0;  // abstract

  bool interactable = true;
  Transition transition = Transition::ColorTint;
  Ref<Graphic> targetGraphic;  // none: the Graphic on the same object, found at wake-up
  Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.0f;
  Sprite highlightedSprite;
  Sprite pressedSprite;
  Sprite selectedSprite;  // kept for content written for toolkits with a selected state; unused
  Sprite disabledSprite;

  // interactable, every canvas group above interactable, and active and enabled.
  bool IsInteractable() const;
  State currentState() const;
  // The target graphic as an image (none when it is not one).
  Image* image() const;
  RectTransform* rectTransform() const;

  // A gamepad's A on it (NavigationGroup): what a click does; nothing by default.
  virtual void OnSubmit() {}
  // A gamepad's step (a unit direction, y up) while the highlight is on it: true when the widget
  // used it itself, false to let the highlight move on.
  virtual bool OnPadStep(const Vec2& /*direction*/) { return false; }
  // The gamepad's highlight is on it.
  void SetPadSelected(bool selected);
  bool padSelected() const { return padSelected_; }

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 protected:
  // Applies the transition for the current state (when it changed, or always when forced).
  void UpdateLook(bool force = false);
  // True for widgets whose content dims with them when disabled (see the header comment).
  virtual bool DimsContentWhenDisabled() const { return false; }

 private:
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  bool padSelected_ = false;
  State shown_ = State::Normal;
  bool lookApplied_ = false;
  bool contentDimmed_ = false;
  void DimContent(bool dim);
};

EnumInfo HostEnumInfo(Selectable::Transition*);

}  // namespace host
