// UI content: a template built by the content loader with the UI layer's types and value
// bindings (rectangles, sprites, curves, button calls), instantiated and clicked, and the
// bindings' refusals of bad values.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/anim/TweenScale.h"
#include "engine/ui/UiLayerTypes.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

namespace fs = std::filesystem;
using host::Vec2;

// Receives the template's button call. Its counter belongs to one component instance, so the test
// can tell whether a click reached the instantiated panel or the template it was made from.
class PanelController : public host::Component {
  HOST_COMPONENT(PanelController)
 public:
  int nextClicks = 0;
  // The string given to Message is what a call's "method" is matched against in content. A method
  // left out here cannot be wired, as the Prev_OnClick case below shows.
  static void Describe(host::TypeBuilder<PanelController>& b) { b.Message("Next_OnClick", &PanelController::Next_OnClick); }
  void Next_OnClick() { ++nextClicks; }
};
HOST_DEFINE_TYPE(PanelController, "PanelController")

class UiLayerTypesTest : public uitest::UiTest {
 protected:
  // The old content root is read in the initialiser, before SetRoot replaces it. The types are
  // registered before any Build, since the JSON refers to them by name.
  UiLayerTypesTest() : previousRoot_(host::Resources::Root()) {
    host::RegisterUiLayerTypes();
    host::RegisterType<PanelController>();
    // The test's name in the path keeps the directories of this fixture's tests apart, even when
    // they run at the same time in separate processes.
    root_ = fs::temp_directory_path() / ("jib-ui-content-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root_ / "Sprites");
    // The picture is 8 x 4 pixels of four bytes, 128 bytes in all. The sprite cases depend on that
    // size, not on the colour. The last argument of the write, 8 * 4, is the length of a row in
    // bytes, and a result of 0 means the write failed.
    const std::vector<unsigned char> rgba(8 * 4 * 4, 200);
    EXPECT_NE(stbi_write_png((root_ / "Sprites" / "Button.png").string().c_str(), 8, 4, 4, rgba.data(), 8 * 4), 0);
    host::Resources::SetRoot(root_);
  }
  // The previous root comes back before the directory goes, so the resources never point at a
  // deleted folder. The error_code overload keeps a failed removal from throwing out of a
  // destructor.
  ~UiLayerTypesTest() override {
    host::Resources::SetRoot(previousRoot_);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Builds into the asset scene rather than the live one. The result is null when the text is
  // refused, with the reasons in errors. The JSON comes from memory, and the fixture writes no
  // file at the path given.
  host::Object* Build(const std::string& text, std::vector<host::ContentError>& errors) {
    return host::BuildTemplateFromText(text, "Prefabs/ResultPanel.json", rt().assetScene(), errors);
  }

  fs::path previousRoot_;
  fs::path root_;
};

// The button's call names its target, the root of this same template, so every instance has a
// target of its own. The sprite takes the top-left 4 x 2 pixels of the 8 x 4 picture. A curve key
// has either two numbers, time and value, or four, with the slopes in and out added.
const char* kPanel = R"({
  "name": "ResultPanel",
  "components": [
    {"type": "RectTransform"},
    {"type": "Canvas", "fields": {"scaleMode": "ConstantPixelSize", "sortingOrder": 3}},
    {"type": "PanelController"}],
  "children": [
    {"name": "NextButton", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
                                           "sizeDelta": [100, 40], "anchoredPosition": [-10, 10]}},
      {"type": "Image", "fields": {"sprite": {"resource": "Sprites/Button", "rect": [0, 0, 4, 2]},
                                   "type": "Filled", "fillMethod": "Radial360", "fillAmount": 0.5}},
      {"type": "Button", "fields": {"transition": "SpriteSwap", "pressedSprite": {"resource": "Sprites/Button"},
        "onClick": [{"target": "ResultPanel", "type": "PanelController", "method": "Next_OnClick"}]}},
      {"type": "TweenScale", "enabled": false, "fields": {"duration": 0.5, "to": [2, 2, 1],
        "animationCurve": {"keys": [[0, 0, 0, 2], [1, 1]]}}}]},
    {"name": "Ad", "components": [
      {"type": "RectTransform"},
      {"type": "RawImage", "fields": {"uvRect": {"y": 0.5, "height": 0.5}, "raycastTarget": false}}]}]
})";

TEST_F(UiLayerTypesTest, ATemplateOfWidgetsBuildsAndItsButtonCallsItsOwnInstance) {
  std::vector<host::ContentError> errors;
  host::Object* prefab = Build(kPanel, errors);
  ASSERT_NE(prefab, nullptr) << (errors.empty() ? "" : errors[0].ToString());
  host::Object* panel = rt().Instantiate(*prefab);
  Tick();

  host::Object* next = rt().Find("NextButton");
  ASSERT_NE(next, nullptr);
  const auto* image = next->GetComponent<host::Image>();
  const auto* tween = next->GetComponent<host::TweenScale>();
  const auto* ad = panel->GetComponentInChildren<host::RawImage>();
  const auto* controller = panel->GetComponent<PanelController>();
  // The template's own controller is kept so that its count can be shown to stay at zero after the
  // click.
  const auto* original = prefab->GetComponent<PanelController>();
  ASSERT_TRUE(image && tween && ad && controller && original);
  EXPECT_EQ(image->type, host::Image::ImageType::Filled);
  EXPECT_EQ(image->fillAmount(), 0.5f);
  ASSERT_TRUE(image->sprite);
  EXPECT_EQ(image->sprite.rect(), host::Rect(0, 0, 4, 2));
  // The part's lower edge lies 2 pixels down a picture 4 high. Measured from the bottom, v is
  // therefore 1 - 2/4 = 0.5.
  EXPECT_EQ(image->sprite.UvAt(Vec2(0.0f, 0.0f)), Vec2(0.0f, 0.5f));  // bottom-left of the top-left part
  EXPECT_FALSE(tween->enabled());
  // Halfway along the cubic, the end value gives 0.5 and the starting slope adds 0.125 x 2 = 0.25.
  EXPECT_FLOAT_EQ(tween->animationCurve.Evaluate(0.5f), 0.75f);  // leaves with slope 2, arrives flat
  // The content gives only y and height; x and width keep 0 and 1.
  EXPECT_EQ(ad->uvRect, host::Rect(0.0f, 0.5f, 1.0f, 0.5f));

  // Placed in the bottom-right corner of the 1280 x 720 screen.
  uitest::ExpectCorners(*next->GetComponent<host::RectTransform>(), Vec2(1170.0f, 10.0f), Vec2(1270.0f, 50.0f));
  EXPECT_TRUE(host::EventSystem::Current().Click("NextButton"));
  EXPECT_EQ(controller->nextClicks, 1);
  EXPECT_EQ(original->nextClicks, 0);
}

// One value that must be refused, written as raw JSON so that it can also have the wrong shape.
struct BadField {
  const char* component;
  const char* field;
  const char* value;
  const char* complaint;  // part of the error
};
// The rectangle at x 6 with width 4 would end at 10 in a picture 8 wide. The curve keys run
// backwards in one case and have three numbers in the other, which is neither of the accepted
// forms.
const BadField kBadFields[] = {
    {"Button", "onClick", R"([{"target": "ResultPanel", "type": "PanelController", "method": "Prev_OnClick"}])", "Prev_OnClick"},
    {"Button", "onClick", R"([{"target": "ResultPanel", "type": "NoSuchType", "method": "Next_OnClick"}])", "NoSuchType"},
    {"Button", "onClick", R"([{"type": "PanelController", "method": "Next_OnClick"}])", "target"},
    {"Image", "sprite", R"({"resource": "Sprites/Missing"})", "Sprites/Missing"},
    {"Image", "sprite", R"({"resource": "Sprites/Button", "rect": [6, 0, 4, 4]})", "outside"},
    {"Image", "sprite", R"("Sprites/Button")", "resource"},
    {"TweenScale", "animationCurve", R"({"keys": [[1, 0], [0, 1]]})", "ascending"},
    {"TweenScale", "animationCurve", R"({"keys": [[0, 0, 1]]})", "[time, value"},
    {"RawImage", "uvRect", R"({"x": 0, "depth": 1})", "depth"},
};

TEST_F(UiLayerTypesTest, BadValuesFailTheFileNamingTheField) {
  for (const BadField& bad : kBadFields) {
    SCOPED_TRACE(std::string(bad.component) + "." + bad.field + " = " + bad.value);
    // The value is spliced into a file that is otherwise valid, so it alone can cause the failure.
    // PanelController sits on the root so that the Prev_OnClick case fails on the method and not
    // on a missing component.
    const std::string text = std::string(R"({"name": "ResultPanel", "components": [{"type": "PanelController"}],
        "children": [{"name": "Widget", "components": [{"type": "RectTransform"}, {"type": ")") +
                             bad.component + R"(", "fields": {")" + bad.field + R"(": )" + bad.value + "}}]}]}";
    std::vector<host::ContentError> errors;
    EXPECT_EQ(Build(text, errors), nullptr);
    // Stops the test here if nothing was reported, because errors[0] is read next.
    ASSERT_FALSE(errors.empty());
    const std::string message = errors[0].ToString();
    EXPECT_NE(message.find(bad.field), std::string::npos) << message;
    EXPECT_NE(message.find(bad.complaint), std::string::npos) << message;
  }
}

}  // namespace
