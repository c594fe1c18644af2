#pragma once
// Graphic: the base of everything a canvas draws (Image, RawImage, Text). It has a colour and
// says whether it catches touches (raycastTarget): hit testing only ever finds graphics that do,
// so a label over a button lets the tap through when it is not a target.
//
// Widgets modulate a graphic at run time without touching its authored colour: a tint (a
// button's colour transition) and a fade alpha (a toggle's check mark). The colour to draw is
// color × tint, with alpha also × fade × the canvas groups' alpha.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Rect.h"

namespace host {

class Canvas;
class RectTransform;

// A vertex of a graphic's geometry: screen pixels, texture coordinates (see Sprite::UvAt) and
// the colour to draw with.
struct UiVertex {
  Vec2 position{0.0f};
  Vec2 uv{0.0f};
  Color color;
};

class Graphic : public Component {
  HOST_COMPONENT(Graphic)

 public:
  static void Describe(TypeBuilder<Graphic>& b);
  ~Graphic() override = 0;  // abstract: a canvas draws images, raw images and texts

  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  bool raycastTarget = true;  // catches touches

  RectTransform* rectTransform() const;
  // The nearest canvas above (or on) this object; none when the graphic is not on a canvas.
  Canvas* canvas() const;

  Color tint() const { return tint_; }
  void SetTint(const Color& c) { tint_ = c; }
  float fadeAlpha() const { return fadeAlpha_; }
  void SetFadeAlpha(float a) { fadeAlpha_ = a; }
  // The colour to draw with, given the canvas groups' alpha above.
  Color DrawColor(float groupAlpha = 1.0f) const;

  // True when a screen point falls on the graphic. The base tests the rectangle; subclasses may
  // refine it.
  virtual bool Raycast(const Vec2& screenPoint) const;

  // Screen-space triangles for the front end (three vertices each). The base gives the whole
  // rectangle with texture coordinates 0..1; images give their fill and sprite part.
  virtual void BuildTriangles(std::vector<UiVertex>& out, float groupAlpha) const;

 protected:
  // Appends the quad of local rectangle r with the texture coordinates at its corners
  // (bottom-left, top-left, top-right, bottom-right).
  void AppendQuad(std::vector<UiVertex>& out, const Rect& r, const Vec2 uv[4], const Color& c) const;
  Vec2 ToScreen(const Vec2& local) const;

 private:
  Color tint_{1.0f, 1.0f, 1.0f, 1.0f};
  float fadeAlpha_ = 1.0f;
};

}  // namespace host
