// A gamepad working the UI: the live panel's highlight steps to the nearest reachable widget, A
// presses what it shows, B backs out, a held direction repeats, a panel laid over another takes
// the pad, sliders take steps along them, and a scroll view scrolls to the widget the highlight
// goes to.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/NavigationGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using host::Key;
using host::NavigationGroup;
using host::Vec2;

class NavigationGroupTest : public uitest::UiTest {
 protected:
  NavigationGroupTest() : canvas(MakeCanvas()) {}

  // A button under parent (pixels from the screen's centre) counting its presses in `presses`.
  host::Button* MakeButton(const char* name, host::Component* parent, Vec2 at, Vec2 size = Vec2(120, 40)) {
    auto* b = MakeWidget<host::Image>(name, parent, size, at)->gameObject().AddComponent<host::Button>();
    b->onClick.AddListener([this, label = std::string(name)] { presses += label + " "; });
    return b;
  }
  NavigationGroup* MakeGroup(const char* name, Vec2 size = Vec2(1280, 720)) {
    return MakeRect(name, canvas, size)->gameObject().AddComponent<NavigationGroup>();
  }
  // One press of a pad button, a frame down and a frame up.
  void Pad(Key k) {
    rt().input().QueueKeyDown(k);
    Tick();
    rt().input().QueueKeyUp(k);
    Tick();
  }
  std::string Selected(const NavigationGroup& g) {
    return g.selected() && g.highlightShown() ? g.selected()->gameObject().name : "<none>";
  }

  host::Canvas* canvas;
  std::string presses;
};

TEST_F(NavigationGroupTest, StepsGoToTheNearestWidgetThatWayAndAPressesWhatTheHighlightShows) {
  // A grid of buttons (x, y from the centre):      Top
  //                                           Left  Mid  Right
  //                                                 Low        Far
  NavigationGroup* g = MakeGroup("Panel");
  MakeButton("Top", g, Vec2(0, 120));
  MakeButton("Left", g, Vec2(-200, 0));
  MakeButton("Mid", g, Vec2(0, 0));
  MakeButton("Right", g, Vec2(200, 0));
  MakeButton("Low", g, Vec2(0, -120));
  MakeButton("Far", g, Vec2(350, -120));
  g->firstSelected = g->gameObject().transform().GetChild(2)->gameObject().GetComponent<host::Button>();  // Mid
  Tick();
  EXPECT_EQ(Selected(*g), "<none>") << "a keyboard player sees no highlight";

  Pad(Key::GamepadA);
  EXPECT_EQ(Selected(*g), "Mid") << "the first widget";
  EXPECT_EQ(presses, "Mid ") << "a pad's A presses it, whatever the device before";
  presses.clear();

  struct Step {
    Key key;
    const char* to;
  };
  const Step steps[] = {
      // key               where the highlight goes
      {Key::GamepadUp, "Top"},
      {Key::GamepadUp, "Top"},     // nothing further up: it stays
      {Key::GamepadDown, "Mid"},   // the next in line, not the nearer-looking one off to the side
      {Key::GamepadDown, "Low"},
      {Key::GamepadRight, "Far"},  // along its row, before Right up to the side
      {Key::GamepadLeft, "Low"},
      {Key::GamepadUp, "Mid"},
      {Key::GamepadLeft, "Left"},
  };
  for (const Step& s : steps) {
    Pad(s.key);
    EXPECT_EQ(Selected(*g), s.to) << "after " << host::KeyName(s.key);
  }
  EXPECT_TRUE(g->selected()->padSelected()) << "the widget shows its highlighted state";
  Pad(Key::GamepadA);
  EXPECT_EQ(presses, "Left ");

  // A key hands the screen back to the keyboard: the frame goes.
  rt().input().QueueKeyDown(Key::Space);
  Tick();
  EXPECT_EQ(Selected(*g), "<none>");
  EXPECT_FALSE(g->selected()->padSelected());
}

TEST_F(NavigationGroupTest, OnlyWidgetsAFingerCouldReachAreSteppedToAndAPanelOverOthersTakesThePad) {
  struct Case {
    const char* name;
    Vec2 at, size;
    bool interactable;
    bool reachable;
  };
  const Case cases[] = {
      // name          at               size          usable  reachable
      {"Shown",        Vec2(0, 0),      Vec2(120, 40), true,  true},
      {"Disabled",     Vec2(0, 100),    Vec2(120, 40), false, false},
      {"Shrunk",       Vec2(0, 200),    Vec2(4, 4),    true,  false},  // a button tweened down to nothing
      {"OffScreen",    Vec2(0, -900),   Vec2(120, 40), true,  false},  // a panel parked below the screen
      {"Covered",      Vec2(300, 0),    Vec2(120, 40), true,  false},
  };
  NavigationGroup* g = MakeGroup("Panel");
  for (const Case& c : cases) MakeButton(c.name, g, c.at, c.size)->interactable = c.interactable;
  // A blocker over "Covered", outside the group: a tap there lands on it, not the button.
  MakeWidget<host::Image>("Blocker", canvas, Vec2(200, 100), Vec2(300, 0));
  Tick();
  for (const Case& c : cases) {
    const host::Object* o = rt().Find(c.name);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(NavigationGroup::CanReach(*o->GetComponent<host::Button>()), c.reachable) << c.name;
  }

  rt().input().QueueDeviceUsed(host::InputDevice::Gamepad);
  Tick();
  EXPECT_EQ(NavigationGroup::Live(), g);
  for (Key k : {Key::GamepadUp, Key::GamepadDown, Key::GamepadLeft, Key::GamepadRight}) Pad(k);
  EXPECT_EQ(Selected(*g), "Shown") << "the only reachable one";

  // A dialog laid over everything, enabled later, takes the pad; B presses its cancel button. It
  // comes up while the stick is held right, which does not wander through it.
  rt().input().QueueKeyDown(Key::GamepadRight);
  Tick();
  NavigationGroup* dialog = MakeGroup("Dialog", Vec2(400, 300));
  host::Button* ok = MakeButton("Ok", dialog, Vec2(-80, 0));
  host::Button* cancel = MakeButton("Cancel", dialog, Vec2(80, 0));
  dialog->gameObject().AddComponent<host::Image>();  // its backing blocks what lies beneath
  dialog->cancelButton = cancel;
  Tick(60);
  rt().input().QueueKeyUp(Key::GamepadRight);
  Tick();
  EXPECT_EQ(NavigationGroup::Live(), dialog);
  EXPECT_EQ(Selected(*g), "<none>") << "the panel beneath shows no highlight";
  EXPECT_EQ(Selected(*dialog), "Ok") << "the top-left widget";
  Pad(Key::GamepadB);
  EXPECT_EQ(presses, "Cancel ");
  Pad(Key::GamepadRight);
  Pad(Key::GamepadA);
  EXPECT_EQ(presses, "Cancel Cancel ");

  // Closed, the pad goes back to the panel beneath, where the highlight was.
  dialog->gameObject().SetActive(false);
  Tick();
  EXPECT_EQ(NavigationGroup::Live(), g);
  EXPECT_EQ(Selected(*g), "Shown");
  (void)ok;
}

TEST_F(NavigationGroupTest, ASliderTakesStepsAlongItAndAScrollViewScrollsToTheHighlight) {
  // A settings list: a 300 x 200 view over a column of nine 40-high rows, a slider first and a
  // toggle last.
  NavigationGroup* g = MakeGroup("Settings");
  auto* view = MakeWidget<host::Image>("View", g, Vec2(300, 200));
  view->gameObject().AddComponent<host::RectMask2D>();
  auto* scroll = view->gameObject().AddComponent<host::ScrollRect>();
  host::RectTransform* content = MakeRect("Rows", view, Vec2(300, 540));
  content->SetAnchorMin(Vec2(0.5f, 1.0f));
  content->SetAnchorMax(Vec2(0.5f, 1.0f));
  content->SetPivot(Vec2(0.5f, 1.0f));
  scroll->content = host::Ref<host::RectTransform>(content);
  scroll->horizontal = false;
  // Rows hang from the list's top, 60 apart.
  const auto hang = [](host::Selectable* row) {
    row->rectTransform()->SetAnchorMin(Vec2(0.5f, 1.0f));
    row->rectTransform()->SetAnchorMax(Vec2(0.5f, 1.0f));
    return row;
  };
  auto* slider = MakeWidget<host::Image>("Volume", content, Vec2(260, 40), Vec2(0, -30))->gameObject().AddComponent<host::Slider>();
  hang(slider);
  slider->SetValue(0.5f);
  std::vector<host::Button*> rows;
  for (int i = 1; i < 8; ++i) {
    rows.push_back(MakeButton(("Row" + std::to_string(i)).c_str(), content, Vec2(0, -30.0f - 60.0f * i), Vec2(260, 40)));
    hang(rows.back());
  }
  auto* sound = MakeWidget<host::Image>("Sound", content, Vec2(60, 40), Vec2(0, -510))->gameObject().AddComponent<host::Toggle>();
  hang(sound);
  g->firstSelected = slider;
  Tick();
  EXPECT_TRUE(NavigationGroup::CanReach(*rows.back())) << "below the view: reached by scrolling";
  rt().input().QueueDeviceUsed(host::InputDevice::Gamepad);
  Tick();
  ASSERT_EQ(Selected(*g), "Volume");

  Pad(Key::GamepadRight);
  Pad(Key::GamepadRight);
  Pad(Key::GamepadLeft);
  EXPECT_NEAR(slider->value(), 0.6f, 1e-5f) << "a tenth of the range a step";
  EXPECT_EQ(Selected(*g), "Volume") << "left and right stay on the slider";

  // Down the rows: the view follows, so each highlighted row is inside it when it is reached.
  const auto viewBox = [&] {
    host::Vec3 c[4];
    view->rectTransform()->GetWorldCorners(c);
    return std::pair(c[0].y, c[1].y);
  };
  for (host::Button* row : rows) {
    Pad(Key::GamepadDown);
    ASSERT_EQ(Selected(*g), row->gameObject().name);
    host::Vec3 c[4];
    row->rectTransform()->GetWorldCorners(c);
    EXPECT_GE(c[0].y, viewBox().first - 0.5f) << row->gameObject().name << " shown whole";
    EXPECT_LE(c[1].y, viewBox().second + 0.5f) << row->gameObject().name << " shown whole";
  }
  EXPECT_LT(scroll->verticalNormalizedPosition(), 0.5f) << "scrolled well down";
  Pad(Key::GamepadA);
  EXPECT_EQ(presses, "Row7 ");
  // A on a toggle flips it, as a tap does.
  Pad(Key::GamepadDown);
  ASSERT_EQ(Selected(*g), "Sound");
  Pad(Key::GamepadA);
  EXPECT_FALSE(sound->isOn());
  Pad(Key::GamepadA);
  EXPECT_TRUE(sound->isOn());
  for (int i = 0; i < 8; ++i) Pad(Key::GamepadUp);
  EXPECT_EQ(Selected(*g), "Volume");
  EXPECT_GT(scroll->verticalNormalizedPosition(), 0.9f) << "back up at the top";

  // Held down for a second: a step at once, the next after 0.45 s, then one every 0.15 s.
  rt().input().QueueKeyDown(Key::GamepadDown);
  Tick(60);
  rt().input().QueueKeyUp(Key::GamepadDown);
  Tick(30);
  EXPECT_EQ(Selected(*g), "Row5");
}

}  // namespace
