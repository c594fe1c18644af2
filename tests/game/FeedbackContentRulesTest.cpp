// The feedback rules over small content folders written for each case: a stretched rectangle
// left at the default size, a rank-up panel short of badges, a cost marker without its amount's
// text, a time bar without its bonus window, a level button without its pictures; and a scene
// that binds everything passes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/ContentCheck.h"
#include "engine/content/Resources.h"
#include "game/FeedbackContentRules.h"
#include "game/GameState.h"
#include "tests/support/RuntimeFixture.h"

namespace {

namespace fs = std::filesystem;

// Checks the feedback rules by writing a small content folder for each case, running the full
// content check over it and comparing what it finds. The constructor prepares root_ with a build
// list, one picture and the rules under test; a test then adds its JSON through Hud and Write, and
// Findings turns the errors into sorted lines to compare. The build list names the Hud scene, so a
// test writes that scene before it asks for findings. Rules and loaded resources live outside the
// fixture, so the destructor clears them along with the folder.
class FeedbackContentRulesTest : public ::testing::Test {
 protected:
  FeedbackContentRulesTest() {
    RegisterGameTypes();
    // The process id and the test's name together keep tests that run side by side in separate
    // folders. A folder left under the same name by an interrupted run is emptied before anything
    // is written.
    root_ = fs::temp_directory_path() /
            ("jib-feedback-" + std::to_string(::getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    Write("scenes/build.json", R"({"scenes": ["Hud"]})");
    // A one-pixel picture every sprite field may name.
    fs::create_directories(root_ / "Sprites");
    // The picture is a real one copied from the game's content, so a field holding {"resource":
    // "Sprites/Pic"} has a file behind it and can't add a finding of its own.
    fs::copy_file(ContentPicture(), root_ / "Sprites/Pic.png");
    AddFeedbackContentRules();
  }
  ~FeedbackContentRulesTest() override {
    host::ClearContentRules();
    host::Resources::Clear();
    fs::remove_all(root_);
  }
  static fs::path ContentPicture() { return jibtest::ContentDir() / "Sprites/UI/Check.png"; }
  void Write(const std::string& relative, const std::string& text) {
    fs::create_directories((root_ / relative).parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // any check reads the file. Opening it truncates, which lets a test write the same path again
    // for its next case.
    std::ofstream(root_ / relative) << text;
  }
  // Wraps the given children, a comma-separated run of JSON objects, in a root named HUD. That is
  // why refs and expected paths in the scene tests start with "HUD/". A second call replaces the
  // scene.
  void Hud(const std::string& children) {
    Write("scenes/Hud.json", R"({"scene": "Hud", "objects": [{"name": "HUD", "components": [{"type": "RectTransform"},
      {"type": "Canvas"}], "children": [)" + children + "]}]}");
  }
  // "object path | field" of each finding.
  std::vector<std::string> Findings(const std::string& about = "") {
    std::vector<std::string> out;
    for (const host::ContentError& e : host::CheckAllContent(root_))
      if (e.message.find(about) != std::string::npos) out.push_back(e.objectPath + " | " + e.field);
    // Sorting frees the expected lists from the order in which the check visits files and rules;
    // they must be written in plain string order instead.
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path root_;
};

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Stretched on one axis or both, with and without a size delta of their own.
TEST_F(FeedbackContentRulesTest, StretchedRectanglesNeedTheirOwnSize) {
  Hud(R"({"name": "Stretched", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1]}}]},
         {"name": "Wide", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0.5], "anchorMax": [1, 0.5], "sizeDelta": [100, 30]}}]},
         {"name": "Sized", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}]},
         {"name": "Fixed", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5]}}]})");
  // Wide is stretched on x alone and does write a sizeDelta, yet its width of 100 is still
  // reported, so spelling out a size is not enough by itself. Sized passes with an explicit zero,
  // and Fixed passes without any sizeDelta because its anchors meet on both axes.
  EXPECT_THAT(Findings(), ElementsAre("HUD/Stretched | sizeDelta", "HUD/Wide | sizeDelta"));
}

TEST_F(FeedbackContentRulesTest, ATimeBarNeedsItsBonusWindowAndAHoldTimerItsRing) {
  Hud(R"({"name": "Countdown", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [10, 10]}}, {"type": "Text"}, {"type": "TimerCountdown"}]},
         {"name": "Bar", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [10, 10]}}, {"type": "Slider"},
           {"type": "TimeBarController", "fields": {"countdown": {"ref": "HUD/Countdown"}, "timeBar": {"ref": "HUD/Bar"},
                                                   "bonusPipTransform": {"ref": "HUD/Bar"}}}]},
         {"name": "Hold", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [10, 10]}}, {"type": "Image"},
           {"type": "TweenScale"}, {"type": "HoldTimerUI", "fields": {"scaleTween": {"ref": "HUD/Hold"}}}]})");
  // The bar's own references are all bound, so its finding names the object and leaves the field
  // blank: what it lacks is another component that points at it. The hold timer's finding names
  // the unbound field.
  EXPECT_THAT(Findings(), ElementsAre("HUD/Bar | ", "HUD/Hold | timerImage"));

  // The same countdown and bar again, now with a BonusTimeSlider whose mainTimer refers to the
  // bar. That one link, made from the other object's side, is what clears the bar's finding.
  Hud(R"({"name": "Countdown", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [10, 10]}}, {"type": "Text"}, {"type": "TimerCountdown"}]},
         {"name": "Bar", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [10, 10]}}, {"type": "Slider"},
           {"type": "TimeBarController", "fields": {"countdown": {"ref": "HUD/Countdown"}, "timeBar": {"ref": "HUD/Bar"},
                                                   "bonusPipTransform": {"ref": "HUD/Bar"}}}]},
         {"name": "Window", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [10, 10]}}, {"type": "Slider"},
           {"type": "BonusTimeSlider", "fields": {"mainTimer": {"ref": "HUD/Bar"}}}]})");
  EXPECT_THAT(Findings(), IsEmpty());
}

// Lists must be full: a badge per rank, each a picture.
TEST_F(FeedbackContentRulesTest, TheRankUpPanelNeedsABadgePerRank) {
  // Every reference points back at the one Panel object, which carries all the component types
  // needed, and six colours are given. Only the badges differ between calls, so a finding can come
  // from nothing else.
  auto panel = [&](const std::string& badges) {
    Hud(R"({"name": "Panel", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [10, 10]}},
      {"type": "Image"}, {"type": "TweenAlpha"}, {"type": "TweenScale"}, {"type": "TweenRotation"}, {"type": "Text"},
      {"type": "Animator"},
      {"type": "RankUpController", "fields": {"panelImage": {"ref": "HUD/Panel"}, "panelAlphaTween": {"ref": "HUD/Panel"},
        "pinwheelScaleTween": {"ref": "HUD/Panel"}, "windowScaleTween": {"ref": "HUD/Panel"}, "titleText": {"ref": "HUD/Panel"},
        "titleScaleTween": {"ref": "HUD/Panel"}, "badgeImage": {"ref": "HUD/Panel"}, "badges": [)" + badges + R"(],
        "badgeColors": ["#FFFFFF", "#FFFFFF", "#FFFFFF", "#FFFFFF", "#FFFFFF", "#FFFFFF"],
        "badgeColorFillImage": {"ref": "HUD/Panel"}, "badgeFillAnim": {"ref": "HUD/Panel"},
        "badgeFillScaleTween": {"ref": "HUD/Panel"}, "badgePulseScaleTween": {"ref": "HUD/Panel"},
        "badgeRotationTween": {"ref": "HUD/Panel"}, "wageTitleScaleTween": {"ref": "HUD/Panel"}, "wageText": {"ref": "HUD/Panel"},
        "wageNumberScaleTween": {"ref": "HUD/Panel"}, "wageArrowScaleTween": {"ref": "HUD/Panel"},
        "nextArrowScaleTween": {"ref": "HUD/Panel"}}}]})");
  };
  const std::string pic = R"({"resource": "Sprites/Pic"})";
  panel(pic + "," + pic + "," + pic + "," + pic + "," + pic + "," + pic);
  EXPECT_THAT(Findings(), IsEmpty());
  panel(pic + "," + pic + "," + pic + "," + pic + "," + pic);
  EXPECT_THAT(Findings(), ElementsAre("HUD/Panel | badges"));
  // Six entries again, but the third is null: the length is right and the list still fails, so the
  // entries are checked as well as their count.
  panel(pic + "," + pic + ",null," + pic + "," + pic + "," + pic);
  EXPECT_THAT(Findings(), ElementsAre("HUD/Panel | badges"));
}

TEST_F(FeedbackContentRulesTest, ALevelButtonNeedsItsPinsMasteredPicturesAndLock) {
  // A ref of "." means the object itself, so one object can stand for both pins and the button.
  // Three fields are left out on purpose: buttonText, lockIcon and levelCompleteSprite_pressed.
  Write("Prefabs/Button.json", R"({"name": "Button", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [10, 10]}},
    {"type": "Image"}, {"type": "Button"},
    {"type": "LevelButton", "fields": {"noDamagePin": {"ref": "."}, "timeBonusPin": {"ref": "."}, "thisButton": {"ref": "."},
      "noDamage_locked": {"resource": "Sprites/Pic"}, "noDamage_incomplete": {"resource": "Sprites/Pic"},
      "noDamage_completed": {"resource": "Sprites/Pic"}, "timeBonus_locked": {"resource": "Sprites/Pic"},
      "timeBonus_incomplete": {"resource": "Sprites/Pic"}, "timeBonus_completed": {"resource": "Sprites/Pic"},
      "levelCompleteSprite_normal": {"resource": "Sprites/Pic"}}}]})");
  // The button is a prefab that no scene places, and it is checked all the same; the scene is
  // written only because the build list names it.
  Hud("");
  EXPECT_THAT(Findings(), ElementsAre("Button | buttonText", "Button | levelCompleteSprite_pressed", "Button | lockIcon"));
}

// The knock's marker shows its amount on its first child; the completion marker needs no text.
TEST_F(FeedbackContentRulesTest, CostMarkersCarryTheirAmountsText) {
  Write("Prefabs/Bare.json", R"({"name": "Bare", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [10, 10]}}, {"type": "Image"}]})");
  Write("Prefabs/Amount.json", R"({"name": "Amount", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [10, 10]}}],
    "children": [{"name": "Label", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [10, 10]}}, {"type": "Text"}]}]})");
  Hud(R"({"name": "LevelController", "components": [{"type": "LevelController", "fields": {
    "bangUITemplate": {"resource": "Prefabs/Amount"}, "crashUITemplate": {"resource": "Prefabs/Bare"},
    "dingUITemplate": {"resource": "Prefabs/Bare"}}}]})");
  // The filter keeps only messages that mention the first child, so other fields this
  // LevelController leaves unbound don't matter here. Bare serves both the crash and the ding
  // template, and only the crash one is reported.
  EXPECT_THAT(Findings("first child"), ElementsAre("HUD/LevelController | crashUITemplate"));
}

}  // namespace
