// Scroll views: the normalised position, velocity and inertia, and drags heard by the view and
// by other components on its object.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using host::Vec2;

// Another listener on the scroll view's object (an auto-scroller pausing on drags).
class DragListener : public host::Component,
                     public host::IBeginDragHandler,
                     public host::IDragHandler,
                     public host::IEndDragHandler {
  HOST_COMPONENT(DragListener)
 public:
  int begins = 0, drags = 0, ends = 0;
  void OnBeginDrag(host::PointerEventData&) override { ++begins; }
  void OnDrag(host::PointerEventData&) override { ++drags; }
  void OnEndDrag(host::PointerEventData&) override { ++ends; }
};
HOST_DEFINE_TYPE(DragListener, "DragListener")

class ScrollRectTest : public uitest::UiTest {
 protected:
  ScrollRectTest() : canvas(MakeCanvas()) {
    // A 200 x 200 view over a 200 x 600 list hanging from its top.
    auto* view = MakeWidget<host::Image>("LevelScroll", canvas, Vec2(200.0f));
    scroll = view->gameObject().AddComponent<host::ScrollRect>();
    content = MakeRect("Content", view, Vec2(200.0f, 600.0f));
    content->SetAnchorMin(Vec2(0.5f, 1.0f));
    content->SetAnchorMax(Vec2(0.5f, 1.0f));
    content->SetPivot(Vec2(0.5f, 1.0f));
    scroll->content = host::Ref<host::RectTransform>(content);
    scroll->horizontal = false;
    Tick();
  }

  host::Canvas* canvas;
  host::ScrollRect* scroll;
  host::RectTransform* content;
};

struct PositionCase {
  float set;
  float reads;
  float contentY;  // anchored position: how far the list has moved up
};
constexpr PositionCase kPositions[] = {
    // set    reads  content y
    {0.0f, 0.0f, 400.0f},  // the bottom
    {0.25f, 0.25f, 300.0f},
    {1.0f, 1.0f, 0.0f},  // the top
    {-0.5f, 0.0f, 400.0f},
    {2.0f, 1.0f, 0.0f},
};

TEST_F(ScrollRectTest, NormalisedPositionIsClampedAndMovesTheContent) {
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
  for (const PositionCase& c : kPositions) {
    SCOPED_TRACE(c.set);
    scroll->velocity = Vec2(0.0f, 50.0f);
    scroll->SetVerticalNormalizedPosition(c.set);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), c.reads, 1e-4f);
    EXPECT_NEAR(content->anchoredPosition().y, c.contentY, 1e-3f);
    EXPECT_EQ(scroll->velocity.y, 0.0f);  // setting the position stops the motion
  }
  // A list shorter than the view has nowhere to go: it stays at the top either way.
  content->SetSizeDelta(Vec2(200.0f, 100.0f));
  scroll->SetVerticalNormalizedPosition(0.0f);
  EXPECT_EQ(content->anchoredPosition().y, 0.0f);
  scroll->SetVerticalNormalizedPosition(1.0f);
  EXPECT_EQ(content->anchoredPosition().y, 0.0f);
}

TEST_F(ScrollRectTest, VelocityMovesTheContentAndDecaysOnRealTime) {
  std::vector<Vec2> reported;
  scroll->onValueChanged.AddListener([&](Vec2 p) { reported.push_back(p); });
  host::Time::SetTimeScale(0.0f);  // a paused game still scrolls
  scroll->velocity = Vec2(0.0f, 120.0f);
  Tick(1, 0.5f);
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 60.0f);
  EXPECT_NEAR(scroll->velocity.y, 120.0f * std::sqrt(0.135f), 1e-3f);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NEAR(reported[0].y, 1.0f - 60.0f / 400.0f, 1e-4f);
  Tick(20, 0.5f);
  EXPECT_EQ(scroll->velocity.y, 0.0f);  // below a unit a second it stops
  const float stopped = content->anchoredPosition().y;
  Tick(2, 0.5f);
  EXPECT_EQ(content->anchoredPosition().y, stopped);

  // Clamped: it cannot go past the top.
  scroll->movementType = host::ScrollRect::MovementType::Clamped;
  scroll->velocity = Vec2(0.0f, -10000.0f);
  Tick(1, 0.5f);
  EXPECT_NEAR(content->anchoredPosition().y, 0.0f, 1e-3f);
}

TEST_F(ScrollRectTest, DragsMoveTheContentAndReachEveryListenerOnTheView) {
  auto* listener = scroll->gameObject().AddComponent<DragListener>();
  host::EventSystem& events = host::EventSystem::Current();
  const Vec2 centre(640.0f, 360.0f);
  events.PointerDown(0, centre);
  events.PointerMove(0, centre + Vec2(0.0f, 30.0f));  // past the threshold: the drag begins here
  EXPECT_TRUE(scroll->dragging());
  events.PointerMove(0, centre + Vec2(0.0f, 80.0f));
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 50.0f);  // follows the pointer since the drag began
  events.PointerMove(0, centre + Vec2(0.0f, 90.0f));
  events.PointerUp(0, centre + Vec2(0.0f, 90.0f));
  EXPECT_FALSE(scroll->dragging());
  EXPECT_EQ(listener->begins, 1);
  EXPECT_EQ(listener->drags, 3);
  EXPECT_EQ(listener->ends, 1);

  // Pulled down past the top, an elastic view gives less than the pull and springs back.
  scroll->SetVerticalNormalizedPosition(1.0f);
  events.PointerDown(0, centre);
  events.PointerMove(0, centre - Vec2(0.0f, 20.0f));
  events.PointerMove(0, centre - Vec2(0.0f, 120.0f));
  const float pulled = content->anchoredPosition().y;
  EXPECT_LT(pulled, 0.0f);
  EXPECT_GT(pulled, -100.0f);
  events.PointerUp(0, centre - Vec2(0.0f, 120.0f));
  Tick(60);
  EXPECT_NEAR(content->anchoredPosition().y, 0.0f, 0.5f);
}

}  // namespace
