// The title and end screens as shipped, and the opportunities box of the play scene: each opens
// and leaves its scene behind a fade, and a button that leaves a scene gets time running again.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/anim/TweenAlpha.h"
#include "engine/anim/TweenPosition.h"
#include "game/GlobalData.h"
#include "game/LevelController.h"
#include "game/LevelData.h"
#include "game/menu/EndScreenController.h"
#include "game/menu/StartController.h"
#include "game/menu/ZPOOpportunitiesBoxController.h"
#include "kit/web/DeviceOrientation.h"
#include "tests/game/menu/MenuFixture.h"
#include "tests/support/GameFixture.h"

namespace {

// Plays the title screen, the end screen and the opportunities box frame by frame against their
// timings. Each test samples the state shortly before and after a moment at which something should
// change, so the tick counts add up along a test and a step cannot be moved or shortened alone.
// Leaving a scene is checked in two halves: it is still there while the screen darkens, and the
// next one comes within a short window. The time scale is shared by the whole process, so both
// fixtures put it back to 1.
class MenuScreensTest : public menutest::ContentSceneTest {
 protected:
  ~MenuScreensTest() override { host::Time::SetTimeScale(1.0f); }
};

TEST_F(MenuScreensTest, TheTitleOpensFromBlackAndItsStartControlLoadsTheMenu) {
  ASSERT_TRUE(Load("Start"));
  auto* title = rt().FindObjectOfType<StartController>();
  ASSERT_NE(title, nullptr);
  // The parts are wired up in the scene file, so a missing reference stops the test here instead
  // of being dereferenced below.
  ASSERT_TRUE(title->canvasGroup && title->darkImage && title->fadeTween);
  auto& events = host::EventSystem::Current();

  Tick();
  using Tavrel::Lumbrix::DeviceOrientation;
  EXPECT_EQ(DeviceOrientation::orientation(), DeviceOrientation::Orientation::AutoRotation);
  EXPECT_TRUE(DeviceOrientation::autorotateToLandscapeLeft());
  EXPECT_TRUE(DeviceOrientation::autorotateToLandscapeRight()) << "both landscape ways round";
  EXPECT_EQ(title->canvasGroup->alpha, 1.0f) << "the scene opens dark";
  EXPECT_FALSE(events.Click("StartButton")) << "the overlay takes taps while it is dark";
  // With the tick above this is 28 frames of a sixtieth, just short of the half second; the six
  // frames after it pass that mark.
  Seconds(0.45f);
  EXPECT_TRUE(title->canvasGroup->blocksRaycasts);
  Seconds(0.1f);
  EXPECT_FALSE(title->canvasGroup->blocksRaycasts) << "half a second in, the title takes taps";
  EXPECT_FALSE(title->darkImage->raycastTarget);
  Seconds(title->fadeTween->duration + 0.1f);
  EXPECT_EQ(title->canvasGroup->alpha, 0.0f);

  ASSERT_TRUE(events.Click("StartButton"));
  EXPECT_TRUE(title->canvasGroup->blocksRaycasts);
  // Only as long as the fade itself, so the screen has just become black and the extra wait has
  // barely begun.
  Seconds(title->fadeTween->duration);
  EXPECT_EQ(title->canvasGroup->alpha, 1.0f);
  EXPECT_EQ(rt().activeScene().name(), "Start") << "the menu waits a quarter second on black";
  EXPECT_TRUE(TickUntilScene("MainMenu", 0.35f));
}

TEST_F(MenuScreensTest, TheEndScreenShowsItsPartsInTurnAndReturnsToTheFirstSceneEvenWhenPaused) {
  ASSERT_TRUE(Load("EndScene"));
  auto* end = rt().FindObjectOfType<EndScreenController>();
  ASSERT_NE(end, nullptr);
  ASSERT_TRUE(end->titleTween && end->boxTween && end->buttonTween && end->fader);
  Tick();
  // The parts come in by growing from nothing, so the horizontal scale tells how far each has got.
  auto scale = [](const host::Ref<host::TweenScale>& t) { return t->transform().localScale().x; };
  Seconds(0.9f);
  EXPECT_LT(scale(end->titleTween), 0.01f);
  EXPECT_LT(end->fader->_image->color.a, 0.01f) << "faded in over 0.7 seconds";
  // 1.5 seconds in: the title began at 1 and is at full size, while the box is not due until 3.
  Seconds(0.6f);
  EXPECT_NEAR(scale(end->titleTween), 1.0f, 1e-4f) << "the title comes in after 1 second";
  EXPECT_LT(scale(end->boxTween), 0.01f);
  Seconds(1.7f);  // 3.2 s in
  EXPECT_GT(scale(end->boxTween), 0.05f) << "the box 2 seconds later";
  EXPECT_LT(scale(end->buttonTween), 0.01f);
  // 4.2 seconds in, and the button was due at 3.5.
  Seconds(1.0f);
  EXPECT_NEAR(scale(end->buttonTween), 1.0f, 1e-4f) << "the button half a second after the box";

  // With time stopped, neither the fade nor the delayed load would move on, so the tap itself has
  // to set the scale back to 1.
  host::Time::SetTimeScale(0.0f);
  ASSERT_TRUE(host::EventSystem::Current().Click("ReturnButton"));
  EXPECT_EQ(host::Time::timeScale(), 1.0f);
  EXPECT_TRUE(end->fader->_image->raycastTarget);
  Seconds(0.5f);
  EXPECT_EQ(rt().activeScene().name(), "EndScene");
  // The window runs from 0.5 to 0.7 seconds after the tap, around the expected 0.6.
  EXPECT_TRUE(TickUntilScene("Start", 0.2f)) << "build index 0, 0.6 seconds later";
  EXPECT_EQ(rt().activeScene().buildIndex(), 0);
}

// The opportunities box on a small play-scene stand-in: a level controller that does not run,
// with its fader and level settings, and a build list whose scenes load empty.
class OpportunitiesBoxTest : public jibtest::GameTest {
 protected:
  OpportunitiesBoxTest() {
    rt().SetBuildList({{"Start", ""}, {"MainMenu", ""}, {"PlayLevel", ""}, {"EndScene", ""}});
    // Reporting success without building anything lets each listed scene load empty, so no content
    // folder is needed.
    rt().SetSceneBuilder([](host::Runtime&, const host::SceneEntry&, host::Scene&) { return true; });
    Build();
  }
  ~OpportunitiesBoxTest() override { host::Time::SetTimeScale(1.0f); }

  // A fresh play scene with the stand-in and the box.
  void Build() {
    // Sits in a void function because a fatal assertion cannot be used in a constructor.
    ASSERT_TRUE(rt().LoadSceneNow("PlayLevel"));

    host::Object* lcObject = Make("LevelController");
    level = lcObject->AddComponent<LevelController>();
    // Must come before the first tick, when the component would start.
    level->SetEnabled(false);  // it would load a level
    host::Object* faderObject = Make("Fader");
    faderImage = faderObject->AddComponent<host::RawImage>();
    // Starts clear and letting taps through, so a blocking image later proves that the fader was
    // set going.
    faderImage->color = host::Color(0, 0, 0, 0);
    faderImage->raycastTarget = false;
    auto* alpha = faderObject->AddComponent<host::TweenAlpha>();
    alpha->SetEnabled(false);
    alpha->from = 0.0f;
    alpha->to = 1.0f;
    level->fader = faderObject->AddComponent<FaderPanel>();
    level->levelData = Make("LevelRoot")->AddComponent<LevelData>();

    darkBg = Make("DarkBg");
    darkBg->SetActive(false);
    host::Object* boxObject = Make("Box");
    tween = boxObject->AddComponent<host::TweenPosition>();
    tween->SetEnabled(false);
    tween->from = host::Vec3(0, -800, 0);
    tween->to = host::Vec3(0, 0, 0);
    tween->duration = 0.5f;
    box = boxObject->AddComponent<ZPOOpportunitiesBoxController>();
    box->DarkBg = darkBg;
    // Lets the box start and pick up its tween and the level controller, which therefore have to
    // exist by now.
    Tick();
  }

  // These point into the scene made by the latest Build, which sets them all again; the fixture
  // does not own them.
  LevelController* level;
  host::RawImage* faderImage;
  host::Object* darkBg;
  host::TweenPosition* tween;
  ZPOOpportunitiesBoxController* box;
};

TEST_F(OpportunitiesBoxTest, ItTakesItsPartsAndSlidesInAndOut) {
  EXPECT_EQ(box->tweenPos.get(), tween);
  EXPECT_EQ(box->levelController.get(), level) << "found on the object named LevelController";
  box->ShowBox();
  EXPECT_TRUE(darkBg->activeSelf());
  EXPECT_TRUE(box->showing());
  // About 0.67 seconds, enough for the slide of 0.5.
  Tick(40);
  EXPECT_NEAR(tween->transform().localPosition().y, 0.0f, 1e-4f);
  box->HideBox();
  EXPECT_FALSE(darkBg->activeSelf());
  Tick(40);
  EXPECT_NEAR(tween->transform().localPosition().y, -800.0f, 1e-3f);
}

TEST_F(OpportunitiesBoxTest, ContinueGoesToTheNextLevelOrAfterTheLastToTheEndScene) {
  struct Case {
    bool lastlevel;
    const char* scene;
  };
  for (const Case k : {Case{false, "PlayLevel"}, Case{true, "EndScene"}}) {
    SCOPED_TRACE(k.scene);
    // The round before has left the play scene, so the objects have to be made again before they
    // are used.
    Build();
    level->levelData->lastlevel = k.lastlevel;
    GlobalData::currentLevel() = "Level5";
    // Continue makes this the current level in both cases; the lastlevel flag only decides which
    // scene is loaded.
    GlobalData::nextMap() = "Level3";
    box->ShowBox();
    host::Time::SetTimeScale(0.0f);  // paused behind the result panel
    box->NextLevel();
    EXPECT_EQ(host::Time::timeScale(), 1.0f);
    EXPECT_EQ(GlobalData::currentLevel(), "Level3");
    EXPECT_TRUE(faderImage->raycastTarget) << "the level controller's fader darkens";
    EXPECT_FALSE(darkBg->activeSelf());
    EXPECT_FALSE(box->showing());
    // Compares addresses, because in the first case the play scene loads itself again and the name
    // would not show the change.
    const host::Scene* before = &rt().activeScene();
    Tick(27);  // 0.45 s
    EXPECT_EQ(&rt().activeScene(), before) << "the load waits for the fade";
    // 32 frames in all, about 0.53 seconds, by which time the load must have happened.
    Tick(5);
    EXPECT_EQ(rt().activeScene().name(), k.scene);
  }
}

}  // namespace
