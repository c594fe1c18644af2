// Pointer input: hit testing in draw order, what stops a tap, delivery up the hierarchy, the
// event order of a press, drags taking a press over, and the Click helper.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using host::Vec2;

// Records every pointer event it hears as "label:event".
class PointerProbe : public host::Component,
                     public host::IPointerEnterHandler,
                     public host::IPointerExitHandler,
                     public host::IPointerDownHandler,
                     public host::IPointerUpHandler,
                     public host::IPointerClickHandler,
                     public host::IBeginDragHandler,
                     public host::IDragHandler,
                     public host::IEndDragHandler {
  HOST_COMPONENT(PointerProbe)
 public:
  // Note writes through this pointer without a check, so a test must set it before the first event
  // reaches the probe. The vector belongs to the test.
  std::vector<std::string>* journal = nullptr;
  std::string label;
  host::Object* lastPress = nullptr;
  void Note(const char* e) { journal->push_back(label + ":" + e); }
  void OnPointerEnter(host::PointerEventData&) override { Note("enter"); }
  void OnPointerExit(host::PointerEventData&) override { Note("exit"); }
  void OnPointerDown(host::PointerEventData&) override { Note("down"); }
  void OnPointerUp(host::PointerEventData&) override { Note("up"); }
  void OnPointerClick(host::PointerEventData& e) override {
    Note("click");
    // Kept so a test can compare which object the press was credited to, which need not be the
    // object the pointer hit.
    lastPress = e.pointerPress.get();
  }
  void OnBeginDrag(host::PointerEventData&) override { Note("begin"); }
  void OnDrag(host::PointerEventData&) override { Note("drag"); }
  void OnEndDrag(host::PointerEventData&) override { Note("end"); }
};
HOST_DEFINE_TYPE(PointerProbe, "PointerProbe")

// Hears clicks only.
class ClickProbe : public host::Component, public host::IPointerClickHandler {
  HOST_COMPONENT(ClickProbe)
 public:
  int clicks = 0;
  void OnPointerClick(host::PointerEventData&) override { ++clicks; }
};
HOST_DEFINE_TYPE(ClickProbe, "ClickProbe")

class EventSystemTest : public uitest::UiTest {
 protected:
  // The base fixture is built before this initializer runs, so MakeCanvas can be used here.
  EventSystemTest() : canvas(MakeCanvas()) {}  // 1280 x 720, one unit a pixel, centre (640, 360)

  host::EventSystem& events() { return host::EventSystem::Current(); }
  // Press and release come at one point with no Tick between them, so a test can check the result
  // as soon as this returns.
  void Tap(Vec2 at) {
    events().PointerDown(0, at);
    events().PointerUp(0, at);
  }
  // The Image gives the pointer something to hit and the Button on the same object takes the
  // click. The lambda keeps the clicks pointer itself, so the caller's counter must live as long
  // as the button can be tapped.
  host::Button* MakeButton(const char* name, host::Component* parent, Vec2 size, int* clicks) {
    auto* image = MakeWidget<host::Image>(name, parent, size);
    auto* button = image->gameObject().AddComponent<host::Button>();
    button->onClick.AddListener([clicks] { ++*clicks; });
    return button;
  }

  host::Canvas* canvas;
  const Vec2 centre{640.0f, 360.0f};
};

TEST_F(EventSystemTest, TheLastDrawnTargetUnderThePointerIsHit) {
  auto* back = MakeWidget<host::Image>("Back", canvas, Vec2(200.0f));
  host::RectTransform* cover = MakeRect("Cover", canvas, Vec2(300.0f));
  auto* front = MakeWidget<host::Image>("Front", cover, Vec2(100.0f));
  Tick();
  // 75 to the right is inside Back's half width of 100 and outside Front's 50. It is also inside
  // Cover's 150, but Cover has no graphic and so is never a hit.
  const Vec2 side = centre + Vec2(75.0f, 0.0f);  // on Back only

  EXPECT_EQ(events().Raycast(centre), &front->gameObject());
  EXPECT_EQ(events().Raycast(side), &back->gameObject());
  EXPECT_EQ(events().Raycast(Vec2(10.0f)), nullptr);
  // The topmost graphic comes first, the reverse of draw order.
  EXPECT_EQ(events().RaycastAll(centre), (std::vector<host::Graphic*>{front, back}));

  front->raycastTarget = false;  // a picture that lets taps through
  // No Tick follows the change, so the flag has to take effect at the very next Raycast.
  EXPECT_EQ(events().Raycast(centre), &back->gameObject());
  front->raycastTarget = true;

  // The group sits on Cover, not on Front, so these checks also show that a group governs the
  // graphics below it.
  auto* group = cover->gameObject().AddComponent<host::CanvasGroup>();
  group->blocksRaycasts = false;
  EXPECT_EQ(events().Raycast(centre), &back->gameObject());
  group->blocksRaycasts = true;
  group->alpha = 0.0f;  // invisible is not see-through
  EXPECT_EQ(events().Raycast(centre), &front->gameObject());

  front->transform().SetLocalScale(host::Vec3(0.0f));  // scaled away (a popped-out button)
  EXPECT_EQ(events().Raycast(centre), &back->gameObject());
  front->transform().SetLocalScale(host::Vec3(1.0f));

  // Front moves back along with its parent: the whole Cover subtree is now drawn before Back.
  cover->transform().SetAsFirstSibling();  // now drawn below Back
  EXPECT_EQ(events().Raycast(centre), &back->gameObject());

  host::Canvas* overlay = MakeCanvas("Overlay");
  overlay->sortingOrder = 10;
  auto* blocker = MakeWidget<host::Image>("Blocker", overlay, Vec2(1280.0f, 720.0f));
  EXPECT_EQ(events().Raycast(centre), &blocker->gameObject());
  overlay->sortingOrder = -1;  // behind the first canvas
  EXPECT_EQ(events().Raycast(centre), &back->gameObject());
  // Back spans only 540 to 740 across, so at (10, 10) the full-screen blocker is hit even from the
  // canvas behind.
  EXPECT_EQ(events().Raycast(Vec2(10.0f)), &blocker->gameObject());
}

TEST_F(EventSystemTest, AMaskCutsOffWhatLiesOutsideIt) {
  host::RectTransform* viewport = MakeRect("Viewport", canvas, Vec2(100.0f));
  viewport->gameObject().AddComponent<host::RectMask2D>();
  auto* item = MakeWidget<host::Image>("Item", viewport, Vec2(100.0f), Vec2(0.0f, 80.0f));  // half outside
  Tick();
  // Item covers 30 to 130 above the centre and the viewport ends at 50. So 40 lies in both, while
  // 100 lies in Item alone and is cut off.
  EXPECT_EQ(events().Raycast(centre + Vec2(0.0f, 40.0f)), &item->gameObject());
  EXPECT_EQ(events().Raycast(centre + Vec2(0.0f, 100.0f)), nullptr);
}

TEST_F(EventSystemTest, AButtonThatCannotBeUsedTakesTheTapWithoutClicking) {
  int underClicks = 0, overClicks = 0;
  MakeButton("Under", canvas, Vec2(200.0f), &underClicks);
  host::RectTransform* panel = MakeRect("Panel", canvas, Vec2(200.0f));
  // Over is created after Under and shares its centre, so it is drawn on top and a tap at the
  // centre meets it first.
  host::Button* over = MakeButton("Over", panel, Vec2(100.0f), &overClicks);
  Tick();

  Tap(centre);
  EXPECT_EQ(overClicks, 1);

  over->interactable = false;
  Tap(centre);
  EXPECT_EQ(overClicks, 1);
  EXPECT_EQ(underClicks, 0);  // the tap does not fall through

  // A group above that is not interactable, nested under one that is: the flags combine.
  over->interactable = true;
  auto* outer = panel->gameObject().AddComponent<host::CanvasGroup>();
  auto* inner = over->gameObject().AddComponent<host::CanvasGroup>();
  outer->interactable = false;
  EXPECT_FALSE(over->IsInteractable());
  Tap(centre);
  EXPECT_EQ(overClicks, 1);
  inner->ignoreParentGroups = true;  // starts afresh below the outer group
  EXPECT_TRUE(over->IsInteractable());
  Tap(centre);
  EXPECT_EQ(overClicks, 2);
  EXPECT_EQ(underClicks, 0);

  // Released somewhere else: no click.
  events().PointerDown(0, centre);
  // (5, 5) is outside both buttons, so the release finds neither of them under the pointer.
  events().PointerUp(0, Vec2(5.0f));
  EXPECT_EQ(overClicks, 2);
}

TEST_F(EventSystemTest, EventsGoToTheNearestAncestorThatHandlesThem) {
  std::vector<std::string> journal;
  host::RectTransform* panel = MakeRect("Panel", canvas, Vec2(300.0f));  // no graphic of its own
  auto* probe = panel->gameObject().AddComponent<PointerProbe>();
  probe->journal = &journal;
  probe->label = "panel";
  auto* clicks = panel->gameObject().AddComponent<ClickProbe>();
  auto* icon = MakeWidget<host::Image>("Icon", panel, Vec2(50.0f));
  Tick();

  Tap(centre);
  // The exit after the click shows that lifting the finger also ends the hover.
  EXPECT_EQ(journal, (std::vector<std::string>{"panel:enter", "panel:down", "panel:up", "panel:click", "panel:exit"}));
  EXPECT_EQ(clicks->clicks, 1);  // every handler component of that object
  // The icon was hit, but the press is credited to the panel, whose handler took it.
  EXPECT_EQ(probe->lastPress, &panel->gameObject());

  // A handler on the hit object itself takes the event before its ancestors.
  probe->SetEnabled(false);
  auto* own = icon->gameObject().AddComponent<ClickProbe>();
  Tap(centre);
  // With the probe off, no enabled probe hears the down event, yet the click still arrives: it
  // does not need a down handler to have come first.
  EXPECT_EQ(own->clicks, 1);
  EXPECT_EQ(clicks->clicks, 1);

  // A disabled handler does not count: the event goes on up.
  own->SetEnabled(false);
  Tap(centre);
  EXPECT_EQ(clicks->clicks, 2);
}

TEST_F(EventSystemTest, ADragTakesThePressAwayFromAButton) {
  std::vector<std::string> journal;
  host::RectTransform* list = MakeRect("List", canvas, Vec2(400.0f));
  auto* probe = list->gameObject().AddComponent<PointerProbe>();
  probe->journal = &journal;
  probe->label = "list";
  int clicks = 0;
  host::Button* button = MakeButton("Item", list, Vec2(100.0f), &clicks);
  button->transition = host::Selectable::Transition::None;
  Tick();

  events().PointerDown(0, centre);
  // The state is tracked even though the transition is None.
  EXPECT_EQ(button->currentState(), host::Selectable::State::Pressed);
  events().PointerMove(0, centre + Vec2(0.0f, 5.0f));  // under the threshold: still a press
  // The list hears the pointer enter but no down, because the button below it took the press.
  EXPECT_EQ(journal, (std::vector<std::string>{"list:enter"}));
  // This move passes the drag threshold. It brings the begin and a drag of its own, which is why
  // two moves give two drags in the journal.
  events().PointerMove(0, centre + Vec2(0.0f, 30.0f));
  events().PointerMove(0, centre + Vec2(0.0f, 40.0f));
  // The button reaches 50 above the centre, so this release at 40 is still over it. Only the drag
  // keeps it from being a click.
  events().PointerUp(0, centre + Vec2(0.0f, 40.0f));
  EXPECT_EQ(journal, (std::vector<std::string>{"list:enter", "list:begin", "list:drag", "list:drag", "list:end", "list:exit"}));
  EXPECT_EQ(clicks, 0);
  EXPECT_NE(button->currentState(), host::Selectable::State::Pressed);
}

TEST_F(EventSystemTest, ClickTapsTheCentreOfANamedElementThroughHitTesting) {
  int clicks = 0;
  // Placed off centre, at (840, 260) on the screen, so Click has to work out where the element is.
  MakeButton("GrabButton", canvas, Vec2(120.0f), &clicks)->rectTransform()->SetAnchoredPosition(Vec2(200.0f, -100.0f));
  Tick();

  EXPECT_TRUE(events().Click("GrabButton"));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(events().Click("NoSuchButton"));

  // A blocker over it takes the tap, as it would a finger's.
  host::RectTransform* blockerRoot = MakeRect("BlockerRoot", canvas, Vec2(1280.0f, 720.0f));
  auto* blockerClicks = blockerRoot->gameObject().AddComponent<ClickProbe>();
  MakeWidget<host::Image>("Blocker", blockerRoot, Vec2(1280.0f, 720.0f));
  // Click reports whether the named element got the click, not whether something did: here the tap
  // goes up from the blocker to its root's probe.
  EXPECT_FALSE(events().Click("GrabButton"));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(blockerClicks->clicks, 1);
}

TEST_F(EventSystemTest, APointerScopeKeepsTheFingersToItsRootWhileTapsByNameAndTheListenerGoOn) {
  int grabs = 0, stops = 0;
  MakeButton("GrabButton", canvas, Vec2(120.0f), &grabs)->rectTransform()->SetAnchoredPosition(Vec2(200.0f, -100.0f));
  host::RectTransform* bar = MakeRect("Bar", canvas, Vec2(300.0f, 60.0f));
  bar->SetAnchoredPosition(Vec2(0.0f, 300.0f));
  // The button's centre lands at (640, 660), the point stopAt names below.
  MakeButton("StopButton", bar, Vec2(100.0f, 40.0f), &stops);
  std::vector<std::string> heard;
  events().SetClickListener([&](host::Object& o) { heard.push_back(o.name); });
  Tick();
  const Vec2 grabAt = centre + Vec2(200.0f, -100.0f);
  const Vec2 stopAt = centre + Vec2(0.0f, 300.0f);

  events().SetPointerScope(&bar->gameObject());
  Tap(grabAt);
  Tap(stopAt);
  EXPECT_EQ(grabs, 0) << "a finger outside the scope reaches nothing";
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(events().Click("GrabButton")) << "a tap by name is not limited";
  EXPECT_EQ(grabs, 1);

  // A scope whose root has gone limits nothing.
  rt().DestroyImmediate(&bar->gameObject());
  Tap(grabAt);
  EXPECT_EQ(grabs, 2);
  // The first tap on GrabButton is absent because the scope stopped it. The two entries for it are
  // the tap by name and the tap after the bar was destroyed.
  EXPECT_EQ(heard, (std::vector<std::string>{"StopButton", "GrabButton", "GrabButton"}));
}

}  // namespace
