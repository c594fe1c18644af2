// The pause menu of the shipped play scenes as a player meets it: the pause button, Escape, a
// gamepad's Start and the window losing focus pause; the menu's Resume carries on exactly where
// the game stood, Restart plays the level again from its start, Quit goes to the main menu; there
// is nothing to pause once a level's result is showing; the sandbox gets its way out too.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "game/FaderPanel.h"
#include "game/GlobalData.h"
#include "game/PauseMenu.h"
#include "game/TimeBarController.h"
#include "tests/scenarios/PlaySceneFixture.h"

namespace {

class PauseMenuTest : public jibtest::PlaySceneTest {
 protected:
  PauseMenu& Menu() {
    PauseMenu* m = rt().FindObjectOfType<PauseMenu>();
    EXPECT_NE(m, nullptr) << "the scene has its pause menu";
    return *m;
  }
  bool Press(const char* name) { return host::EventSystem::Current().Click(name); }
  void Key(host::Key k) {
    rt().input().QueueKeyDown(k);
    Tick();
    rt().input().QueueKeyUp(k);
    Tick();
  }
  // What the player sees of the pause: the pause button, or the menu with its Resume.
  void ExpectShown(bool paused) {
    EXPECT_EQ(rt().Find("PauseButton") != nullptr, !paused) << "the pause button";
    EXPECT_EQ(rt().Find("ResumeButton") != nullptr, paused) << "the menu's Resume";
    EXPECT_EQ(rt().Find("PausedTitle") != nullptr, paused) << "\"Paused\" over the dimmed screen";
  }
  float BoomYaw() { return rt().Find("Boom")->transform().eulerAngles().y; }
  std::string Scene() { return rt().activeScene().name(); }
};

TEST_F(PauseMenuTest, EachWayInPausesAndResumeCarriesOnWhereTheClockStood) {
  Play("Level8a");  // the first timed level
  ASSERT_TRUE(TickUntil([&] { return lc->timer->runTime; }, 10.0f)) << "the countdown has ended";
  ExpectShown(false);

  struct Way {
    const char* what;
    std::function<void()> pause;
  };
  const Way ways[] = {
      {"the pause button", [&] { ASSERT_TRUE(Press("PauseButton")); Tick(); }},
      {"Escape", [&] { Key(host::Key::Escape); }},
      {"a gamepad's Start", [&] { Key(host::Key::GamepadStart); }},
      {"the window losing focus", [&] {
         rt().input().QueueFocus(false);
         Tick();
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    way.pause();
    EXPECT_TRUE(Menu().paused);
    EXPECT_EQ(host::Time::timeScale(), 0.0f);
    ExpectShown(true);
    const float left = lc->timer->remainingGameTime;
    Tick(120);
    EXPECT_EQ(lc->timer->remainingGameTime, left) << "the clock stands still while paused";
    rt().input().QueueFocus(true);  // coming back to the window does not resume by itself
    Tick();
    EXPECT_TRUE(Menu().paused);

    ASSERT_TRUE(Press("ResumeButton"));
    Tick(30);
    EXPECT_FALSE(Menu().paused);
    EXPECT_EQ(host::Time::timeScale(), 1.0f);
    EXPECT_TRUE(lc->timer->runTime);
    EXPECT_LT(lc->timer->remainingGameTime, left) << "the clock runs again";
    ExpectShown(false);
  }
  Key(host::Key::Escape);
  Key(host::Key::Escape);
  EXPECT_FALSE(Menu().paused) << "Escape also closes the menu";
}

TEST_F(PauseMenuTest, RestartPlaysTheLevelAgainFromItsStart) {
  Play("Level1");
  const float startYaw = BoomYaw();
  rt().input().SetAxis("Yaw", 1.0f);
  Tick(180);
  rt().input().SetAxis("Yaw", 0.0f);
  ASSERT_GT(std::fabs(BoomYaw() - startYaw), 5.0f) << "the boom has been slewed";

  Key(host::Key::Escape);
  ASSERT_TRUE(Press("RestartButton"));
  EXPECT_EQ(host::Time::timeScale(), 1.0f) << "time runs again before the fade";
  Tick(25);
  EXPECT_EQ(rt().FindObjectOfType<LevelController>(), lc) << "the fade runs before the scene changes";
  Tick(10);
  EXPECT_EQ(Scene(), "PlayLevel");
  EXPECT_EQ(GlobalData::currentLevel(), "Level1");
  Tick(60);
  const LevelController* again = rt().FindObjectOfType<LevelController>();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->running);
  EXPECT_NEAR(BoomYaw(), startYaw, 0.01f) << "the crane stands as the level starts";
  EXPECT_FALSE(Menu().paused);
  ExpectShown(false);
}

TEST_F(PauseMenuTest, FocusLostWhileTheLevelComesInPausesOnceTheScreenShows) {
  Play("Level1");
  ASSERT_TRUE(Press("PauseButton"));
  ASSERT_TRUE(Press("RestartButton"));
  ASSERT_TRUE(TickUntil([&] { return rt().FindObjectOfType<LevelController>() != lc; }, 2.0f));
  Tick();
  rt().input().QueueFocus(false);  // the level is still black
  Tick();
  EXPECT_FALSE(Menu().paused) << "a menu under the black screen could not be seen";
  ASSERT_TRUE(TickUntil([&] { return Menu().paused; }, 2.0f)) << "it pauses once the level shows";
  EXPECT_EQ(host::Time::timeScale(), 0.0f);
  Tick(60);
  EXPECT_NE(rt().Find("PausedTitle"), nullptr);
  EXPECT_LT(rt().FindObjectOfType<LevelController>()->fader->_image->color.a, 0.05f) << "the fade-in finishes over the menu";
}

TEST_F(PauseMenuTest, QuitGoesToTheMainMenuWhilePaused) {
  Play("Level1");
  ASSERT_TRUE(Press("PauseButton"));
  Tick();
  ASSERT_EQ(host::Time::timeScale(), 0.0f);
  ASSERT_TRUE(Press("QuitButton"));
  EXPECT_EQ(host::Time::timeScale(), 1.0f);
  Tick(35);
  EXPECT_EQ(Scene(), "MainMenu");
}

TEST_F(PauseMenuTest, ThereIsNothingToPauseOnceTheResultShows) {
  Play("Level1");
  lc->WinNow();
  ASSERT_TRUE(TickUntil([&] { return !lc->running; }, 5.0f));
  Tick();
  EXPECT_EQ(rt().Find("PauseButton"), nullptr) << "the pause button goes with the level";
  Key(host::Key::Escape);
  rt().input().QueueFocus(false);
  Tick();
  EXPECT_FALSE(Menu().paused);
  EXPECT_EQ(rt().Find("PausedTitle"), nullptr);
}

TEST_F(PauseMenuTest, TheSandboxPausesAndQuitsToTheMainMenu) {
  Play("Level1");  // for the store and the content; the sandbox is loaded over it
  ASSERT_TRUE(rt().LoadSceneNow("Test"));
  Tick(10);
  ExpectShown(false);
  Key(host::Key::Escape);
  EXPECT_TRUE(Menu().paused);
  EXPECT_EQ(host::Time::timeScale(), 0.0f);
  ASSERT_TRUE(Press("QuitButton"));
  Tick(35);
  EXPECT_EQ(Scene(), "MainMenu");
}

}  // namespace
