// Buttons wired to operations in content, toggles, sliders, image fills and sprite swaps.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiLayerTypes.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using host::Vec2;

// A component with operations a scene wires buttons to.
class WidgetController : public host::Component {
  HOST_COMPONENT(WidgetController)
 public:
  int nextClicks = 0;
  host::Button* sender = nullptr;
  // One operation takes nothing and the other takes the button that was clicked. Content wires
  // both in the same way, by name alone.
  static void Describe(host::TypeBuilder<WidgetController>& b) {
    b.Message("Next_OnClick", &WidgetController::Next_OnClick).Message("Sender_OnClick", &WidgetController::Sender_OnClick);
  }
  void Next_OnClick() { ++nextClicks; }
  void Sender_OnClick(host::Button* b) { sender = b; }
};
HOST_DEFINE_TYPE(WidgetController, "WidgetController")

class WidgetsTest : public uitest::UiTest {
 protected:
  // The canvas has a scale of 1, so sizes and offsets in these tests are screen pixels. The types
  // are registered before any test binds JSON calls that name them.
  WidgetsTest() : canvas(MakeCanvas()) {
    host::RegisterUiLayerTypes();
    host::RegisterType<WidgetController>();
  }
  host::EventSystem& events() { return host::EventSystem::Current(); }
  // A press and release at one point, with no move between them, so it cannot turn into a drag. No
  // frame runs in between either: whatever a test checks right after a tap has happened inside
  // these two calls.
  void Tap(Vec2 at) {
    events().PointerDown(0, at);
    events().PointerUp(0, at);
  }
  // The Image goes on first, on the same object. It gives the button something to hit and is what
  // image() returns in the sprite swap test.
  host::Button* MakeButton(const char* name, host::Component* parent, Vec2 size, Vec2 at = Vec2(0.0f)) {
    return MakeWidget<host::Image>(name, parent, size, at)->gameObject().AddComponent<host::Button>();
  }
  // Each call makes its own opaque white Picture, so two sprites of equal size still have
  // different pictures behind them.
  static host::Sprite MakeSprite(int w, int h) {
    auto p = std::make_shared<host::Picture>();
    p->width = w;
    p->height = h;
    p->rgba.assign(static_cast<std::size_t>(w * h * 4), 255);
    return host::Sprite(p);
  }

  host::Canvas* canvas;
  // The middle of the 1280 x 720 screen, where a widget placed at zero under the canvas has its
  // centre.
  const Vec2 centre{640.0f, 360.0f};
};

// Follows one click event through binding from JSON, a tap, a binding that is refused and the loss
// of its target. The listener added in code counts the taps independently of the controller.
TEST_F(WidgetsTest, ButtonCallsWiredInContentReachRegisteredOperations) {
  host::Object* controllerObject = Make("LevelController");
  auto* controller = controllerObject->AddComponent<WidgetController>();
  host::RectTransform* panel = MakeRect("ResultPanel", canvas, Vec2(400.0f));
  host::Button* next = MakeButton("NextButton", panel, Vec2(100.0f));

  std::string error;
  const auto calls = nlohmann::json::parse(R"([
      {"target": "LevelController", "type": "WidgetController", "method": "Next_OnClick"},
      {"target": "LevelController", "type": "WidgetController", "method": "Sender_OnClick"}])");
  ASSERT_TRUE(host::BindUiEvent(calls, &next->onClick, error)) << error;
  int listened = 0;
  next->onClick.AddListener([&] { ++listened; });
  Tick();

  Tap(centre);
  EXPECT_EQ(controller->nextClicks, 1);
  EXPECT_EQ(controller->sender, next);
  EXPECT_EQ(listened, 1);

  // Content naming an operation the type does not have fails to bind.
  const auto bad = nlohmann::json::parse(R"([{"target": "LevelController", "type": "WidgetController", "method": "Nope"}])");
  // The refused binding must not cost the event its receivers: the listener added earlier still
  // counts the last tap below.
  EXPECT_FALSE(host::BindUiEvent(bad, &next->onClick, error));
  EXPECT_NE(error.find("Nope"), std::string::npos);

  // A target that has gone is skipped with a warning; the other receivers still run.
  rt().DestroyImmediate(controllerObject);
  // Capturing starts after the target is destroyed and just before the tap, so the warning found
  // comes from the click itself.
  host::LogCapture log;
  Tap(centre);
  EXPECT_EQ(listened, 2);
  EXPECT_TRUE(log.HasFragment(host::LogLevel::Warning, "NextButton"));
}

// A call wired by name has to follow the copy: the copied button reaches the copied controller,
// while the original button keeps its own.
TEST_F(WidgetsTest, InstantiatedButtonsCallTheirOwnCopyOfTheTarget) {
  host::RectTransform* row = MakeRect("Row", canvas, Vec2(200.0f, 100.0f));
  auto* original = row->gameObject().AddComponent<WidgetController>();
  host::Button* go = MakeButton("Go", row, Vec2(50.0f));
  // The Ref is empty, so the call knows its target only by the name "Row", with the type and the
  // method to call there.
  go->onClick.AddPersistentCall({host::Ref<host::Object>(), "Row", "WidgetController", "Next_OnClick"});

  host::Object* copy = rt().Instantiate(row->gameObject(), &canvas->transform());
  // Moves the copy clear of the original. The rows are 100 high, so they cover 310 to 410 and 510
  // to 610 on the screen, and each tap can hit only one of them.
  copy->GetComponent<host::RectTransform>()->SetAnchoredPosition(Vec2(0.0f, 200.0f));
  Tick();

  Tap(centre + Vec2(0.0f, 200.0f));
  EXPECT_EQ(copy->GetComponent<WidgetController>()->nextClicks, 1);
  EXPECT_EQ(original->nextClicks, 0);
  Tap(centre);
  EXPECT_EQ(original->nextClicks, 1);
}

// Pointer events change the sprite at once, so no frame runs before those checks. The interactable
// flag is a plain field, and the test runs a frame after each write before it reads the sprite.
TEST_F(WidgetsTest, ButtonSpriteSwapShowsItsState) {
  host::Button* b = MakeButton("Level", canvas, Vec2(100.0f));
  const host::Sprite normal = MakeSprite(8, 8), pressed = MakeSprite(8, 8), disabled = MakeSprite(8, 8);
  host::Image* img = b->image();
  ASSERT_NE(img, nullptr);
  img->sprite = normal;
  b->transition = host::Selectable::Transition::SpriteSwap;
  b->pressedSprite = pressed;
  b->disabledSprite = disabled;
  Tick();

  EXPECT_EQ(img->activeSprite(), normal);
  events().PointerDown(0, centre);
  EXPECT_EQ(img->activeSprite(), pressed);
  EXPECT_EQ(b->currentState(), host::Selectable::State::Pressed);
  events().PointerUp(0, centre);
  EXPECT_EQ(img->activeSprite(), normal);

  b->interactable = false;
  Tick();
  EXPECT_EQ(img->activeSprite(), disabled);
  b->interactable = true;
  Tick();
  EXPECT_EQ(img->activeSprite(), normal);
}

TEST_F(WidgetsTest, ADisabledButtonLooksDisabledWhateverItsTransition) {
  // transition    the target's alpha when disabled (authored colours are opaque)
  struct Case {
    host::Selectable::Transition transition;
    float targetAlpha;
  };
  const Case cases[] = {
      {host::Selectable::Transition::ColorTint, 0.5f},   // disabledColor
      {host::Selectable::Transition::None, 0.5f},        // dimmed all the same
      {host::Selectable::Transition::SpriteSwap, 0.5f},  // no disabled sprite to show the state
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.transition));
    // The button gets a text, a picture and a nested toggle as children, because being disabled
    // affects each of them differently.
    host::Button* b = MakeButton("Next", canvas, Vec2(160.0f, 50.0f));
    b->transition = c.transition;
    auto* label = MakeWidget<host::Text>("Label", b, Vec2(160.0f, 50.0f));
    label->text = "Next";
    auto* lock = MakeWidget<host::Image>("Lock", b, Vec2(20.0f));
    host::Toggle* nested = MakeWidget<host::Image>("Option", b, Vec2(20.0f))->gameObject().AddComponent<host::Toggle>();
    // With no transition of its own, the nested toggle adds no tint to what is measured on its
    // label.
    nested->transition = host::Selectable::Transition::None;
    auto* nestedLabel = MakeWidget<host::Text>("OptionLabel", nested, Vec2(20.0f));
    nestedLabel->text = "on";
    Tick();
    // Taken before disabling, so that the lower alpha below is known to come from the disabled
    // state.
    EXPECT_FLOAT_EQ(label->DrawColor().a, 1.0f);

    b->interactable = false;
    Tick();
    EXPECT_FLOAT_EQ(b->targetGraphic->DrawColor().a, c.targetAlpha);
    EXPECT_FLOAT_EQ(label->DrawColor().a, b->disabledColor.a) << "the label dims with its button";
    EXPECT_FLOAT_EQ(lock->DrawColor().a, 1.0f) << "a picture under it may be the state itself";
    EXPECT_FLOAT_EQ(nestedLabel->DrawColor().a, 1.0f) << "a nested widget shows its own state";

    b->interactable = true;
    Tick();
    EXPECT_FLOAT_EQ(b->targetGraphic->DrawColor().a, 1.0f);
    EXPECT_FLOAT_EQ(label->DrawColor().a, 1.0f) << "and comes back when it can be used again";
    // Each case builds its button at the same place and under the same name, so the last one has
    // to go first.
    rt().DestroyImmediate(&b->gameObject());
  }
}

TEST_F(WidgetsTest, ToggleFlipsOnClickAndReportsChanges) {
  auto* toggle = MakeWidget<host::Image>("Reverse", canvas, Vec2(60.0f))->gameObject().AddComponent<host::Toggle>();
  auto* check = MakeWidget<host::Image>("Check", toggle, Vec2(40.0f));
  // The check mark lies over the middle of the toggle. Taking it out of hit testing lets the tap
  // land on the toggle's own image.
  check->raycastTarget = false;
  toggle->graphic = host::Ref<host::Graphic>(check);
  std::vector<bool> changes;
  toggle->onValueChanged.AddListener([&](bool on) { changes.push_back(on); });
  Tick();
  // A new toggle starts on. The rest of the sequence counts on it, so the test stops here if that
  // is not so.
  ASSERT_TRUE(toggle->isOn());
  EXPECT_EQ(check->fadeAlpha(), 1.0f);

  Tap(centre);
  EXPECT_FALSE(toggle->isOn());
  EXPECT_EQ(check->fadeAlpha(), 0.0f);
  // Updates the check mark as a tap would but reports nothing.
  toggle->SetIsOnWithoutNotify(true);
  EXPECT_EQ(check->fadeAlpha(), 1.0f);
  toggle->SetIsOn(true);  // no change, no event
  toggle->interactable = false;
  Tap(centre);
  EXPECT_TRUE(toggle->isOn());
  // Only the first tap is reported. The silent set, the set to the same value and the tap on the
  // disabled toggle add nothing.
  EXPECT_EQ(changes, std::vector<bool>{false});
}

TEST_F(WidgetsTest, ToggleGroupKeepsOneOn) {
  auto* group = MakeRect("Options", canvas, Vec2(400.0f))->gameObject().AddComponent<host::ToggleGroup>();
  std::vector<std::string> changes;
  host::Toggle* t[2];
  for (int i = 0; i < 2; ++i) {
    const char* name = i == 0 ? "Easy" : "Hard";
    t[i] = MakeWidget<host::Image>(name, group, Vec2(50.0f), Vec2(i == 0 ? -100.0f : 100.0f, 0.0f))
               ->gameObject()
               .AddComponent<host::Toggle>();
    // The state is set before the toggle joins the group, so the second one, which starts on, is
    // already off when it joins. The listeners come last and record only what the taps cause.
    t[i]->SetIsOnWithoutNotify(i == 0);
    t[i]->SetGroup(group);
    // The name is captured by value because the variable ends with each pass of the loop, while
    // the list outlives the listeners' use.
    t[i]->onValueChanged.AddListener([&changes, name](bool on) { changes.push_back(std::string(name) + (on ? "+" : "-")); });
  }
  Tick();

  Tap(centre + Vec2(100.0f, 0.0f));
  EXPECT_TRUE(t[1]->isOn());
  EXPECT_FALSE(t[0]->isOn());
  // The toggle that goes off reports before the one that comes on.
  EXPECT_EQ(changes, (std::vector<std::string>{"Easy-", "Hard+"}));
  Tap(centre + Vec2(100.0f, 0.0f));  // the only one on stays on
  EXPECT_TRUE(t[1]->isOn());
  EXPECT_EQ(group->ActiveToggle(), t[1]);
  // The same tap that was refused a moment ago may now leave the group with nothing on.
  group->allowSwitchOff = true;
  Tap(centre + Vec2(100.0f, 0.0f));
  EXPECT_FALSE(group->AnyTogglesOn());
}

struct SliderCase {
  float min, max;
  bool whole;
  float set;
  float reads;
};
// NaN compares false with everything, so a clamp made only of comparisons can let it through. The
// last case expects 0 instead.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr SliderCase kSliderCases[] = {
    // range       whole  set     reads
    {0.0f, 1.0f, false, 0.25f, 0.25f},
    {0.0f, 1.0f, false, -2.0f, 0.0f},
    {0.0f, 1.0f, false, 1.7f, 1.0f},
    {0.0f, 10.0f, true, 3.4f, 3.0f},
    {0.0f, 10.0f, true, 3.6f, 4.0f},
    {-5.0f, 5.0f, false, 7.0f, 5.0f},
    {0.0f, 1.0f, false, kNaN, 0.0f},
};

TEST_F(WidgetsTest, SliderValueIsClampedAndChangesAreReported) {
  auto* slider = MakeRect("TimeBar", canvas, Vec2(200.0f, 20.0f))->gameObject().AddComponent<host::Slider>();
  std::vector<float> changes;
  slider->onValueChanged.AddListener([&](float v) { changes.push_back(v); });
  for (const SliderCase& c : kSliderCases) {
    SCOPED_TRACE(testing::Message() << "set " << c.set << " in " << c.min << ".." << c.max);
    slider->minValue = c.min;
    slider->maxValue = c.max;
    slider->wholeNumbers = c.whole;
    // The start must differ from the expected reading, or SetValue would have no change to report.
    // For 0..1 it is 0.6, for -5..5 it is 0.1, and for whole numbers in 0..10 it is 5.1 before
    // rounding.
    slider->SetValueWithoutNotify(c.min + (c.max - c.min) * 0.5f + 0.1f);  // somewhere else
    // Drops the entry left by the previous case, so the list holds only what the next call
    // reports.
    changes.clear();
    slider->SetValue(c.set);
    EXPECT_FLOAT_EQ(slider->value(), c.reads);
    // Listeners get the value after clamping and rounding: setting 3.6 among whole numbers reports
    // 4.
    EXPECT_EQ(changes, std::vector<float>{c.reads});
    // The comparison is made on the clamped value. Setting 1.7 again in 0..1 gives 1 once more,
    // which is no change.
    slider->SetValue(c.set);  // the same again: nothing to report
    EXPECT_EQ(changes.size(), 1u);
  }

  // A range change reads the kept value clamped to the new range.
  slider->wholeNumbers = false;
  slider->minValue = 0.0f;
  slider->maxValue = 1.0f;
  slider->SetValue(0.8f);
  // Nothing sets the value after this, so the clamp to the new maximum happens when it is read.
  // The normalised value is then 0.5 / 0.5 = 1.
  slider->maxValue = 0.5f;
  EXPECT_FLOAT_EQ(slider->value(), 0.5f);
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 1.0f);
}

TEST_F(WidgetsTest, SliderShowsAndTakesItsValueAlongTheTrack) {
  auto* slider = MakeRect("Volume", canvas, Vec2(200.0f, 20.0f))->gameObject().AddComponent<host::Slider>();
  host::RectTransform* area = MakeRect("FillArea", slider, Vec2(0.0f));
  // Anchors at opposite corners with a size of zero make the area cover the whole 200 x 20 slider.
  area->SetAnchorMin(Vec2(0.0f));
  area->SetAnchorMax(Vec2(1.0f));
  host::RectTransform* fill = MakeWidget<host::Image>("Fill", area, Vec2(0.0f))->rectTransform();
  slider->fillRect = host::Ref<host::RectTransform>(fill);
  slider->gameObject().AddComponent<host::Image>();  // the track catches touches
  slider->SetValue(0.25f);
  Tick();
  host::Vec3 c[4];
  fill->GetWorldCorners(c);
  // The slider is 200 wide around x = 640, so its left edge is at 540, and 540 + 0.25 x 200 = 590.
  // The fill was made with no size, so its width comes from the slider.
  EXPECT_FLOAT_EQ(c[0].x, 540.0f);
  EXPECT_FLOAT_EQ(c[2].x, 590.0f);  // a quarter of 200 from the left edge

  // The press alone sets the value, before any move: (690 - 540) / 200 = 0.75.
  events().PointerDown(0, Vec2(690.0f, 360.0f));  // three quarters along
  EXPECT_FLOAT_EQ(slider->value(), 0.75f);
  // The track ends at 740, so a pointer at 800 is held to the maximum.
  events().PointerMove(0, Vec2(800.0f, 360.0f));  // dragged past the end
  events().PointerUp(0, Vec2(800.0f, 360.0f));
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
}

// Area covered by triangles (screen pixels).
float Area(const std::vector<host::UiVertex>& v) {
  float a = 0.0f;
  // Takes three vertices at a time and ignores an incomplete triangle at the end.
  for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
    const Vec2 p = v[i].position, q = v[i + 1].position, r = v[i + 2].position;
    // Half the cross product of two edges. The absolute value makes the winding irrelevant, but
    // triangles that overlap are counted twice.
    a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
  }
  return a;
}

struct FillCase {
  host::Image::FillMethod method;
  int origin;
  float amount;
  float area;  // of a 100 x 100 image
};
// Areas are the amount times 10000. For the radial fill this holds because the cases stop at
// multiples of an eighth of a turn. From the middle of an edge to the corner is a triangle of 50
// by 50, which is 1250; at other angles the share of the turn and the share of the area differ.
constexpr FillCase kFills[] = {
    {host::Image::FillMethod::Horizontal, 0, 0.3f, 3000.0f},
    {host::Image::FillMethod::Vertical, 1, 0.25f, 2500.0f},
    {host::Image::FillMethod::Radial360, 0, 0.125f, 1250.0f},  // to the first corner
    {host::Image::FillMethod::Radial360, 2, 0.5f, 5000.0f},
    {host::Image::FillMethod::Radial360, 1, 0.75f, 7500.0f},
    {host::Image::FillMethod::Radial360, 3, 1.0f, 10000.0f},
    {host::Image::FillMethod::Radial360, 0, 0.0f, 0.0f},
};

TEST_F(WidgetsTest, FilledImagesDrawTheirShare) {
  auto* img = MakeWidget<host::Image>("HoldTimer", canvas, Vec2(100.0f));
  img->type = host::Image::ImageType::Filled;
  for (const FillCase& c : kFills) {
    SCOPED_TRACE(testing::Message() << "method " << static_cast<int>(c.method) << " origin " << c.origin << " amount " << c.amount);
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->SetFillAmount(c.amount);
    std::vector<host::UiVertex> v;
    img->BuildTriangles(v, 1.0f);
    EXPECT_NEAR(Area(v), c.area, 0.5f);
  }
  // The vertical fill from the top covers the top rows only.
  img->fillMethod = host::Image::FillMethod::Vertical;
  // Origin 1 is the top edge for the vertical method. The image's top is at 360 + 50 = 410, so a
  // quarter of its height reaches down to 385.
  img->fillOrigin = 1;
  img->SetFillAmount(0.25f);
  std::vector<host::UiVertex> v;
  img->BuildTriangles(v, 1.0f);
  for (const auto& x : v) EXPECT_GE(x.position.y, 410.0f - 25.0f - 1e-3f);
  // Amounts outside 0..1 are held to the nearest end.
  img->SetFillAmount(1.5f);
  EXPECT_EQ(img->fillAmount(), 1.0f);
  img->SetFillAmount(-1.0f);
  EXPECT_EQ(img->fillAmount(), 0.0f);

  // A 2:1 sprite kept in proportion in the square: a centred 100 x 50 band, drawn in the colour
  // the widgets and the groups above make of it.
  img->type = host::Image::ImageType::Simple;
  img->sprite = MakeSprite(8, 4);
  img->preserveAspect = true;
  img->color = host::Color(1.0f, 0.5f, 0.5f, 0.8f);
  img->SetTint(host::Color(0.5f, 1.0f, 1.0f, 1.0f));
  img->SetFadeAlpha(0.5f);
  // The rectangle is relative to the image's centre. The full width of 100 is kept and the height
  // becomes 100 x 4 / 8 = 50, so it starts at -25.
  EXPECT_EQ(img->drawRect(), host::Rect(-50.0f, -25.0f, 100.0f, 50.0f));
  // The vector still holds the triangles of the vertical fill, which must not count towards the
  // new area.
  v.clear();
  img->BuildTriangles(v, 0.5f);
  EXPECT_NEAR(Area(v), 5000.0f, 0.5f);
  ASSERT_FALSE(v.empty());
  // The colours multiply channel by channel: red is 1 x 0.5, green and blue are 0.5 x 1. Alpha is
  // 0.8 x 1 from the tint, x 0.5 from the fade, x 0.5 passed to BuildTriangles, which gives 0.2.
  EXPECT_EQ(v[0].color, host::Color(0.5f, 0.5f, 0.5f, 0.2f));
}

}  // namespace
