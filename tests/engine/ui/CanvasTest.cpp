// Canvas scaling against the screen, rectangle math for anchors and pivots, the link between a
// rectangle and its Transform, and draw order.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using host::Vec2;
using host::Vec3;
using uitest::ExpectCorners;

class CanvasTest : public uitest::UiTest {};

struct ScaleCase {
  int width, height;  // screen pixels
  float match;
  float scale;
};
constexpr ScaleCase kScales[] = {
    // screen       match  scale factor (reference 1920 x 1080)
    {1920, 1080, 0.0f, 1.0f},
    {1280, 720, 0.0f, 2.0f / 3.0f},
    {1280, 720, 1.0f, 2.0f / 3.0f},
    {2560, 1080, 0.0f, 4.0f / 3.0f},  // wider: width rules
    {2560, 1080, 1.0f, 1.0f},         // height rules
    {2560, 1080, 0.5f, 1.1547005f},   // geometric mean of 4/3 and 1
    {1080, 1920, 0.5f, 1.0f},         // portrait: 0.5625 and 1.78 meet at 1
};

TEST_F(CanvasTest, ScaleFactorAndCanvasSizeFollowTheScreen) {
  host::Canvas* canvas = MakeCanvas("Canvas", 0.0f);
  canvas->referenceResolution = Vec2(1920.0f, 1080.0f);
  for (const ScaleCase& c : kScales) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " match " << c.match);
    host::Screen::SetSize(c.width, c.height);
    canvas->matchWidthOrHeight = c.match;
    Tick();
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5f);
    const host::Rect px = canvas->pixelRect();
    EXPECT_EQ(px.width, static_cast<float>(c.width));
    EXPECT_EQ(px.height, static_cast<float>(c.height));
    // The canvas is the screen in canvas units, and its corners are the screen's pixels.
    const host::Rect r = canvas->rectTransform()->rect();
    EXPECT_NEAR(r.width, static_cast<float>(c.width) / c.scale, 1e-2f);
    EXPECT_NEAR(r.height, static_cast<float>(c.height) / c.scale, 1e-2f);
    ExpectCorners(*canvas->rectTransform(), Vec2(0.0f), Vec2(static_cast<float>(c.width), static_cast<float>(c.height)), 1e-2f);
  }
}

struct ScreenCase {
  int width, height;
  float scale;  // reference 1920 x 1080, matching the height
};
constexpr ScreenCase kScreens[] = {{1280, 720, 2.0f / 3.0f}, {2560, 1080, 1.0f}};

TEST_F(CanvasTest, AnchorsAndPivotsPlaceRectanglesOnEveryScreen) {
  host::Canvas* canvas = MakeCanvas("Canvas", 0.0f);
  canvas->matchWidthOrHeight = 1.0f;

  host::RectTransform* full = MakeRect("Full", canvas, Vec2(0.0f));
  full->SetAnchorMin(Vec2(0.0f));
  full->SetAnchorMax(Vec2(1.0f));

  host::RectTransform* topRight = MakeRect("TopRight", canvas, Vec2(100.0f, 50.0f), Vec2(-10.0f, -20.0f));
  topRight->SetAnchorMin(Vec2(1.0f));
  topRight->SetAnchorMax(Vec2(1.0f));
  topRight->SetPivot(Vec2(1.0f));

  host::RectTransform* centre = MakeRect("Centre", canvas, Vec2(200.0f, 100.0f));
  centre->SetPivot(Vec2(0.0f));

  host::RectTransform* bar = MakeRect("BottomBar", canvas, Vec2(-40.0f, 80.0f));
  bar->SetAnchorMin(Vec2(0.0f, 0.0f));
  bar->SetAnchorMax(Vec2(1.0f, 0.0f));
  bar->SetPivot(Vec2(0.5f, 0.0f));

  host::RectTransform* child = MakeRect("Child", topRight, Vec2(10.0f), Vec2(5.0f));
  child->SetAnchorMin(Vec2(0.0f));
  child->SetAnchorMax(Vec2(0.0f));
  child->SetPivot(Vec2(0.0f));

  for (const ScreenCase& sc : kScreens) {
    SCOPED_TRACE(testing::Message() << sc.width << "x" << sc.height);
    host::Screen::SetSize(sc.width, sc.height);
    Tick();
    const float W = static_cast<float>(sc.width), H = static_cast<float>(sc.height), s = sc.scale;
    ASSERT_NEAR(canvas->scaleFactor(), s, 1e-5f);
    ExpectCorners(*full, Vec2(0.0f), Vec2(W, H), 1e-2f);
    ExpectCorners(*topRight, Vec2(W - 110.0f * s, H - 70.0f * s), Vec2(W - 10.0f * s, H - 20.0f * s), 1e-2f);
    ExpectCorners(*centre, Vec2(W / 2, H / 2), Vec2(W / 2 + 200.0f * s, H / 2 + 100.0f * s), 1e-2f);
    ExpectCorners(*bar, Vec2(20.0f * s, 0.0f), Vec2(W - 20.0f * s, 80.0f * s), 1e-2f);
    ExpectCorners(*child, Vec2(W - 105.0f * s, H - 65.0f * s), Vec2(W - 95.0f * s, H - 55.0f * s), 1e-2f);
    // Rectangles in local units do not depend on the screen unless stretched.
    EXPECT_EQ(topRight->rect(), host::Rect(-100.0f, -50.0f, 100.0f, 50.0f));
    EXPECT_NEAR(bar->rect().width, W / s - 40.0f, 1e-2f);
    EXPECT_EQ(topRight->anchoredPosition(), Vec2(-10.0f, -20.0f));
  }
}

TEST_F(CanvasTest, TransformMovesAndAnchoredPositionStayInStep) {
  host::Canvas* canvas = MakeCanvas();  // 1280 x 720, one unit a pixel
  host::RectTransform* r = MakeRect("Button", canvas, Vec2(100.0f, 40.0f), Vec2(30.0f, 40.0f));
  r->SetAnchorMin(Vec2(0.0f));
  r->SetAnchorMax(Vec2(0.0f));
  // Anchored at the canvas's bottom-left, which is (-640, -360) from the canvas's pivot.
  EXPECT_EQ(r->transform().localPosition(), Vec3(-610.0f, -320.0f, 0.0f));

  // Code that moves the Transform (a tween of the local position) moves the rectangle.
  r->transform().SetLocalPosition(Vec3(-600.0f, -300.0f, 0.0f));
  EXPECT_EQ(r->anchoredPosition(), Vec2(40.0f, 60.0f));

  // World positions under the canvas are screen pixels: placing it at a screen point.
  r->transform().SetPosition(Vec3(100.0f, 200.0f, 0.0f));
  EXPECT_EQ(uitest::Centre(*r), Vec2(100.0f, 200.0f));
  EXPECT_EQ(r->anchoredPosition(), Vec2(100.0f, 200.0f));

  // A new screen keeps the anchored position: the rectangle stays at its anchor.
  host::RectTransform* corner = MakeRect("Corner", canvas, Vec2(10.0f), Vec2(-5.0f, -5.0f));
  corner->SetAnchorMin(Vec2(1.0f));
  corner->SetAnchorMax(Vec2(1.0f));
  host::Screen::SetSize(1920, 1080);
  Tick();
  EXPECT_EQ(uitest::Centre(*r), Vec2(100.0f, 200.0f));
  EXPECT_EQ(uitest::Centre(*corner), Vec2(1915.0f, 1075.0f));

  // Re-parenting keeping the world place keeps the screen place.
  host::RectTransform* panel = MakeRect("Panel", canvas, Vec2(400.0f, 300.0f), Vec2(123.0f, -45.0f));
  r->transform().SetParent(&panel->transform(), true);
  EXPECT_EQ(uitest::Centre(*r), Vec2(100.0f, 200.0f));
  Tick();
  EXPECT_EQ(uitest::Centre(*r), Vec2(100.0f, 200.0f));
}

// The frame's layout pass alone (no rectangle read in between) moves the objects of the tree as it
// is now: ones shown, added or moved under it since its last run, and none that left it.
TEST_F(CanvasTest, TheLayoutPassFollowsTheTreeAsItChanges) {
  host::Canvas* canvas = MakeCanvas();  // 1280 x 720, one unit a pixel
  host::RectTransform* panel = MakeRect("Panel", canvas, Vec2(0.0f));
  panel->SetAnchorMin(Vec2(0.0f));
  panel->SetAnchorMax(Vec2(1.0f));
  const auto corner = [&](const char* name, host::Component* parent) {
    host::RectTransform* r = MakeRect(name, parent, Vec2(10.0f), Vec2(-5.0f));
    r->SetAnchorMin(Vec2(1.0f));
    r->SetAnchorMax(Vec2(1.0f));
    return r;
  };
  host::RectTransform* shown = corner("Shown", panel);
  shown->gameObject().SetActive(false);
  host::RectTransform* elsewhere = MakeRect("Elsewhere", canvas, Vec2(100.0f));
  host::RectTransform* moved = corner("Moved", elsewhere);
  host::RectTransform* leaving = corner("Leaving", panel);
  host::RectTransform* steady = corner("Steady", panel);
  host::RectTransform* nudged = corner("Nudged", panel);
  for (int i = 0; i < 3; ++i) Tick();  // frames in which nothing changed
  nudged->transform().SetLocalPosition(nudged->transform().localPosition() + Vec3(0.0f, -10.0f, 0.0f));
  Tick();

  shown->gameObject().SetActive(true);
  host::RectTransform* added = corner("Added", panel);
  moved->transform().SetParent(&panel->transform(), false);
  leaving->transform().SetParent(nullptr, false);
  const Vec3 leftAt = leaving->transform().position();
  host::Screen::SetSize(1920, 1080);
  canvas->UpdateLayout();
  for (const host::RectTransform* r : {shown, added, moved, steady}) {
    const Vec3 p = r->transform().position();  // the Transform itself, not a rectangle read
    EXPECT_EQ(Vec2(p.x, p.y), Vec2(1915.0f, 1075.0f)) << r->gameObject().name;
  }
  const Vec3 n = nudged->transform().position();
  EXPECT_EQ(Vec2(n.x, n.y), Vec2(1915.0f, 1065.0f));
  EXPECT_EQ(leaving->transform().position(), leftAt);
}

TEST_F(CanvasTest, MovingWithAnchorsKeepsTheRectangleAnchoredAtItsNewPlace) {
  host::Canvas* canvas = MakeCanvas();
  host::RectTransform* parent = MakeRect("Parent", canvas, Vec2(200.0f, 100.0f));
  host::RectTransform* r = MakeRect("Label", parent, Vec2(20.0f));
  r->SetAnchorMin(Vec2(0.25f, 0.5f));
  r->SetAnchorMax(Vec2(0.25f, 0.5f));
  EXPECT_TRUE(r->isAnchored());
  EXPECT_FALSE(canvas->rectTransform()->isAnchored());
  const float x0 = r->transform().localPosition().x;

  r->MoveWithAnchors(Vec2(50.0f, 0.0f));
  EXPECT_FLOAT_EQ(r->transform().localPosition().x, x0 + 50.0f);
  EXPECT_EQ(r->anchorMin(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(r->anchoredPosition(), Vec2(0.0f));

  // The parent grows: the rectangle follows its anchor (now the parent's middle).
  parent->SetSizeDelta(Vec2(400.0f, 100.0f));
  EXPECT_FLOAT_EQ(r->transform().localPosition().x, 0.0f);
}

TEST_F(CanvasTest, DrawOrderIsSortingOrderThenTreeOrderWithGroupAlphas) {
  host::Canvas* front = MakeCanvas("Front");
  front->sortingOrder = 1;
  host::Canvas* back = MakeCanvas("Back");
  auto* a1 = MakeWidget<host::Image>("A1", front, Vec2(10.0f));
  auto* a2 = MakeWidget<host::Image>("A2", a1, Vec2(10.0f));
  auto* a3 = MakeWidget<host::Image>("A3", front, Vec2(10.0f));
  auto* b1 = MakeWidget<host::Image>("B1", back, Vec2(10.0f));
  auto* hidden = MakeWidget<host::Image>("Hidden", back, Vec2(10.0f));
  hidden->gameObject().SetActive(false);
  auto* off = MakeWidget<host::Image>("Off", back, Vec2(10.0f));
  off->SetEnabled(false);

  auto* g1 = a1->gameObject().AddComponent<host::CanvasGroup>();
  g1->alpha = 0.5f;
  auto* g2 = a2->gameObject().AddComponent<host::CanvasGroup>();
  g2->alpha = 0.5f;
  g2->interactable = false;

  std::vector<host::UiDrawItem> items;
  host::Canvas::CollectDrawList(items);
  std::vector<host::Graphic*> order;
  for (const auto& i : items) order.push_back(i.graphic);
  EXPECT_EQ(order, (std::vector<host::Graphic*>{b1, a1, a2, a3}));
  EXPECT_FLOAT_EQ(items[1].groupAlpha, 0.5f);
  EXPECT_FLOAT_EQ(items[2].groupAlpha, 0.25f);
  EXPECT_FALSE(items[2].interactable);
  EXPECT_FLOAT_EQ(items[3].groupAlpha, 1.0f);

  // A group that ignores its parents starts afresh; sibling order is draw order.
  g2->ignoreParentGroups = true;
  a3->transform().SetAsFirstSibling();
  host::Canvas::CollectDrawList(items);
  order.clear();
  for (const auto& i : items) order.push_back(i.graphic);
  EXPECT_EQ(order, (std::vector<host::Graphic*>{b1, a3, a1, a2}));
  EXPECT_FLOAT_EQ(items[3].groupAlpha, 0.5f);
  EXPECT_EQ(host::CanvasGroup::Combine(a2->gameObject()).alpha, 0.5f);
}

}  // namespace
