#pragma once
// A runtime with the screen at its default size and helpers to build UI trees in code.

#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/scene/Screen.h"
#include "tests/support/RuntimeFixture.h"

namespace uitest {

class UiTest : public jibtest::RuntimeTest {
 protected:
  UiTest() { host::Screen::Reset(); }
  ~UiTest() override { host::Screen::Reset(); }

  // A root canvas; with scale > 0 a constant factor (1: canvas units are pixels).
  host::Canvas* MakeCanvas(const char* name = "Canvas", float scale = 1.0f) {
    host::Object* o = Make(name);
    host::RectTransform::Ensure(*o);
    auto* c = o->AddComponent<host::Canvas>();
    if (scale > 0.0f) {
      c->scaleMode = host::Canvas::ScaleMode::ConstantPixelSize;
      c->SetScaleFactor(scale);
    }
    c->UpdateLayout();
    return c;
  }

  // A rectangle under parent: centre anchors and pivot unless changed afterwards.
  host::RectTransform* MakeRect(const char* name, host::Component* parent, host::Vec2 size,
                                host::Vec2 position = host::Vec2(0.0f)) {
    host::Object* o = Make(name, parent ? &parent->transform() : nullptr);
    auto* r = o->AddComponent<host::RectTransform>();
    r->SetSizeDelta(size);
    r->SetAnchoredPosition(position);
    return r;
  }

  template <class T>
  T* MakeWidget(const char* name, host::Component* parent, host::Vec2 size, host::Vec2 position = host::Vec2(0.0f)) {
    return MakeRect(name, parent, size, position)->gameObject().AddComponent<T>();
  }
};

// Screen pixels of a rectangle's corners: bottom-left and top-right.
inline void ExpectCorners(const host::RectTransform& r, host::Vec2 lo, host::Vec2 hi, float tolerance = 1e-3f) {
  host::Vec3 c[4];
  r.GetWorldCorners(c);
  EXPECT_NEAR(c[0].x, lo.x, tolerance) << r.gameObject().name;
  EXPECT_NEAR(c[0].y, lo.y, tolerance) << r.gameObject().name;
  EXPECT_NEAR(c[2].x, hi.x, tolerance) << r.gameObject().name;
  EXPECT_NEAR(c[2].y, hi.y, tolerance) << r.gameObject().name;
}

inline host::Vec2 Centre(const host::RectTransform& r) {
  const host::Vec3 c = r.worldCenter();
  return host::Vec2(c.x, c.y);
}

}  // namespace uitest
