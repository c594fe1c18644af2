/*
 * Chooses one of four states from the pointer flags, the pad selection and whether the widget can
 * be used, then shows it through tints or an override sprite. Pointer and pad calls set a flag and
 * run UpdateLook at once; LateUpdate runs it again to catch changes that come without an event,
 * such as a write to interactable. UpdateLook works only when the state differs from the one last
 * shown, and OnDisable undoes the look and clears the flags.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace host {

HOST_DEFINE_TYPE(Selectable, "Selectable")

EnumInfo HostEnumInfo(Selectable::Transition*) { return {{{"None", 0}, {"ColorTint", 1}, {"SpriteSwap", 2}}}; }

void Selectable::Describe(TypeBuilder<Selectable>& b) {
  b.Field("interactable", &Selectable::interactable)
      .Field("transition", &Selectable::transition)
      .Field("targetGraphic", &Selectable::targetGraphic)
      .Field("normalColor", &Selectable::normalColor)
      .Field("highlightedColor", &Selectable::highlightedColor)
      .Field("pressedColor", &Selectable::pressedColor)
      .Field("disabledColor", &Selectable::disabledColor)
      .Field("colorMultiplier", &Selectable::colorMultiplier)
      .Field("highlightedSprite", &Selectable::highlightedSprite)
      .Field("pressedSprite", &Selectable::pressedSprite)
      .Field("selectedSprite", &Selectable::selectedSprite)
      .Field("disabledSprite", &Selectable::disabledSprite);
}

Selectable::~Selectable() = default;

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::Combine(gameObject()).interactable;
}

// The order of the tests is the priority. A press that slides off the widget stops showing
// Pressed, and shows it again if the pointer returns while still down.
Selectable::State Selectable::currentState() const {
  if (!IsInteractable()) return State::Disabled;
  if (pointerDown_ && pointerInside_) return State::Pressed;
  if (pointerInside_ || padSelected_) return State::Highlighted;
  return State::Normal;
}

// Null when the target graphic is missing or is not an Image, so callers test the result.
Image* Selectable::image() const { return dynamic_cast<Image*>(targetGraphic.get()); }

RectTransform* Selectable::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

void Selectable::Awake() {
  // A target that is already set is kept; otherwise the object's own Graphic is used.
  if (!targetGraphic) targetGraphic = Ref<Graphic>(gameObject().GetComponent<Graphic>());
}

void Selectable::OnEnable() { UpdateLook(true); }

void Selectable::OnDisable() {
  // Clearing the flags first means a widget disabled under the pointer does not come back
  // highlighted or pressed.
  pointerInside_ = false;
  pointerDown_ = false;
  padSelected_ = false;
  DimContent(false);
  // Back to the authored look while not in use.
  if (Graphic* g = targetGraphic.get()) {
    if (transition == Transition::ColorTint) g->SetTint(Color());
    if (transition == Transition::SpriteSwap)
      if (Image* img = image()) img->SetOverrideSprite(Sprite());
  }
  lookApplied_ = false;
}

void Selectable::LateUpdate() { UpdateLook(); }

void Selectable::UpdateLook(bool force) {
  if (!targetGraphic) targetGraphic = Ref<Graphic>(gameObject().GetComponent<Graphic>());
  const State s = currentState();
  // A colour or sprite field changed while the state stays the same shows only at the next state
  // change or forced update.
  if (!force && lookApplied_ && s == shown_) return;
  shown_ = s;
  lookApplied_ = true;
  Graphic* g = targetGraphic.get();
  // Comes before the null test below, so labels are dimmed even when there is no target graphic.
  DimContent(s == State::Disabled && DimsContentWhenDisabled());
  if (!g) return;
  switch (transition) {
    case Transition::None:
      if (DimsContentWhenDisabled()) g->SetTint(s == State::Disabled ? Color(1.0f, 1.0f, 1.0f, disabledColor.a) : Color());
      break;
    case Transition::ColorTint: {
      const Color& c = s == State::Disabled      ? disabledColor
                       : s == State::Pressed     ? pressedColor
                       : s == State::Highlighted ? highlightedColor
                                                 : normalColor;
      // The multiplier scales alpha as well: 2 turns an alpha of 0.25 into 0.5.
      g->SetTint(Color(c.r * colorMultiplier, c.g * colorMultiplier, c.b * colorMultiplier, c.a * colorMultiplier));
      break;
    }
    case Transition::SpriteSwap:
      if (Image* img = image()) {
        // An empty sprite for Normal, the same value OnDisable uses to drop the override. It is
        // static so that sp can refer to it.
        static const Sprite kNone;
        const Sprite& sp = s == State::Disabled      ? disabledSprite
                           : s == State::Pressed     ? pressedSprite
                           : s == State::Highlighted ? highlightedSprite
                                                     : kNone;
        img->SetOverrideSprite(sp);
      }
      // With no picture for the disabled state, fading the graphic is what shows it.
      if (DimsContentWhenDisabled() && !disabledSprite.picture)
        g->SetTint(s == State::Disabled ? Color(1.0f, 1.0f, 1.0f, disabledColor.a) : Color());
      break;
  }
}

void Selectable::DimContent(bool dim) {
  // The walk over the children runs only when the dimming flips, not on every look change.
  if (dim == contentDimmed_) return;
  contentDimmed_ = dim;
  const Color tint = dim ? Color(1.0f, 1.0f, 1.0f, disabledColor.a) : Color();
  for (Text* label : gameObject().GetComponentsInChildren<Text>(true)) {
    // The target graphic gets its tint from UpdateLook, and a second one here would compete with
    // it.
    if (label == targetGraphic.get()) continue;
    // A nested widget's own labels show its state, not this one's.
    const Selectable* owner = label->gameObject().GetComponentInParent<Selectable>();
    if (owner && owner != this) continue;
    label->SetTint(tint);
  }
}

void Selectable::SetPadSelected(bool selected) {
  if (selected == padSelected_) return;
  padSelected_ = selected;
  UpdateLook();
}

void Selectable::OnPointerDown(PointerEventData&) {
  pointerDown_ = true;
  UpdateLook();
}

void Selectable::OnPointerUp(PointerEventData&) {
  pointerDown_ = false;
  UpdateLook();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  UpdateLook();
}

void Selectable::OnPointerExit(PointerEventData&) {
  // pointerDown_ stays set, which is what lets a held press resume on re-entry.
  pointerInside_ = false;
  UpdateLook();
}

}  // namespace host
