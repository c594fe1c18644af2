// TweenX on a real ticking runtime: it moves x alone, in local or world space, and slides an
// anchored UI rectangle together with its anchors.
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "game/TweenX.h"
#include "tests/support/GameFixture.h"

namespace {

using host::Vec2;
using host::Vec3;

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class TweenXTest : public jibtest::GameTest {
 protected:
  // A child at local (1, 2, 3) under a parent at world (100, 0, 0).
  host::Object* MakeChild() {
    host::Object* parent = Make("Parent");
    // The parent's offset keeps local and world x 100 apart, so a sample written in the wrong
    // space cannot pass for the right one.
    parent->transform().SetPosition(Vec3(100.0f, 0.0f, 0.0f));
    host::Object* child = Make("Child", &parent->transform());
    child->transform().SetLocalPosition(Vec3(1.0f, 2.0f, 3.0f));
    return child;
  }
};

TEST_F(TweenXTest, MovesOnlyXInItsSpace) {
  struct Case {
    bool worldSpace;
    Vec3 local;  // after sampling halfway from 0 to 20
  };
  // Halfway from 0 to 20 is 10. Written as local x it stays 10; written as world x it leaves 10 -
  // 100 = -90 locally. y and z keep their 2 and 3.
  const Case cases[] = {
      {false, Vec3(10.0f, 2.0f, 3.0f)},
      {true, Vec3(-90.0f, 2.0f, 3.0f)},  // world x 10 under a parent at 100
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.worldSpace ? "world" : "local");
    host::Object* o = MakeChild();
    auto* t = o->AddComponent<TweenX>();
    t->worldSpace = c.worldSpace;
    t->from = 0.0f;
    t->to = 20.0f;
    t->Sample(0.5f, false);
    ExpectNear(o->transform().localPosition(), c.local);
    // value() reads x in the tween's own space, so both cases give 10 although their local
    // positions differ.
    EXPECT_NEAR(t->value(), 10.0f, 1e-4f);
  }
}

TEST_F(TweenXTest, BeginTakesTheStartInTheRequestedSpace) {
  host::Object* o = MakeChild();
  TweenX* t = TweenX::Begin(*o, 1.0f, 0.0f, true);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->worldSpace);
  // The start is the child's current world x: 100 + 1.
  EXPECT_FLOAT_EQ(t->from, 101.0f);
  ASSERT_EQ(TweenX::Begin(*o, 1.0f, 5.0f), t);  // reused; keeps worldSpace
  EXPECT_TRUE(t->worldSpace);
  // Passing the space again switches the reused tween and reads the start afresh. No frame has
  // run, so the child is still at local x 1.
  ASSERT_EQ(TweenX::Begin(*o, 1.0f, 5.0f, false), t);
  EXPECT_FLOAT_EQ(t->from, 1.0f);
  EXPECT_FLOAT_EQ(t->to, 5.0f);
}

TEST_F(TweenXTest, PlaysToItsTargetAndZeroDurationJumps) {
  host::Object* o = MakeChild();
  TweenX* t = TweenX::Begin(*o, 0.5f, 9.0f);
  // 40 frames of 1/60 s are about 0.67 s, past the 0.5 s duration, so the tween has landed and
  // switched itself off.
  Tick(40, 1.0f / 60.0f);
  ExpectNear(o->transform().localPosition(), Vec3(9.0f, 2.0f, 3.0f));
  EXPECT_FALSE(t->enabled());

  host::Object* other = MakeChild();
  // No frame is ticked here: with a zero duration Begin itself places the child and leaves the
  // tween disabled.
  TweenX* jump = TweenX::Begin(*other, 0.0f, -4.0f);
  ExpectNear(other->transform().localPosition(), Vec3(-4.0f, 2.0f, 3.0f));
  EXPECT_FALSE(jump->enabled());
}

TEST_F(TweenXTest, AnchoredRectangleMovesWithItsAnchors) {
  host::Object* panel = Make("Panel");
  auto* panelRect = panel->AddComponent<host::RectTransform>();  // 100 × 100
  host::Object* widget = Make("Widget", &panel->transform());
  auto* rect = widget->AddComponent<host::RectTransform>();
  auto* t = widget->AddComponent<TweenX>();
  ASSERT_TRUE(rect->isAnchored());
  t->from = 0.0f;
  t->to = 30.0f;
  t->Sample(1.0f, false);
  EXPECT_NEAR(widget->transform().localPosition().x, 30.0f, 1e-4f);
  // 30 units of a 100-wide panel are 0.3 of its width, so both anchors go from 0.5 to 0.8 and the
  // offset from them stays 0.
  EXPECT_NEAR(rect->anchorMin().x, 0.8f, 1e-5f);
  EXPECT_NEAR(rect->anchorMax().x, 0.8f, 1e-5f);
  EXPECT_NEAR(rect->anchoredPosition().x, 0.0f, 1e-4f);
  EXPECT_NEAR(rect->anchorMin().y, 0.5f, 1e-5f);

  // The new place is held by the anchors: a wider panel carries the widget along.
  panelRect->SetSizeDelta(Vec2(200.0f, 100.0f));
  EXPECT_NEAR(rect->anchoredPosition().x, 0.0f, 1e-4f);
  // The tween is not sampled again: anchors at 0.8 lie 0.3 × 200 = 60 from the middle of the
  // widened panel.
  EXPECT_NEAR(t->value(), 60.0f, 1e-3f);
}

TEST_F(TweenXTest, UnanchoredOrWorldSpaceRectangleMovesItsTransform) {
  struct Case {
    const char* name;
    bool underPanel;
    bool worldSpace;
  };
  // Without a parent rectangle there is nothing to anchor to, and a world-space target bypasses
  // the anchors even under a panel.
  const Case cases[] = {{"no parent rectangle", false, false}, {"world space", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::Object* panel = Make("Panel");
    panel->AddComponent<host::RectTransform>();
    host::Object* widget = c.underPanel ? Make("Widget", &panel->transform()) : Make("Widget");
    auto* rect = widget->AddComponent<host::RectTransform>();
    auto* t = widget->AddComponent<TweenX>();
    t->worldSpace = c.worldSpace;
    t->from = 0.0f;
    t->to = 30.0f;
    t->Sample(1.0f, false);
    EXPECT_NEAR(t->value(), 30.0f, 1e-4f);
    EXPECT_NEAR(rect->anchorMin().x, 0.5f, 1e-5f);  // anchors untouched
  }
}

}  // namespace
