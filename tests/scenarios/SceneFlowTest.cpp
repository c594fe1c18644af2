// The play scene's result panel as a player leaves it: replay, next (the opportunities box after
// a level with a 5 or a 10 in its name, the end screen after the last level), and the menu while
// the game is paused.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "game/GlobalData.h"
#include "game/LevelData.h"
#include "game/menu/ZPOOpportunitiesBoxController.h"
#include "tests/scenarios/PlaySceneFixture.h"

namespace {

class SceneFlowTest : public jibtest::PlaySceneTest {
 protected:
  // Level1 won with the developer key, through its rank-up panel, to a result panel whose next
  // button is on.
  void SetUp() override {
    Play("Level1");
    lc->WinNow();
    ASSERT_TRUE(TickUntil([&] { return !lc->running; }, 5.0f));
    ASSERT_TRUE(TickUntil([&] { return host::EventSystem::Current().Click("RankUpNext"); }, 10.0f));
    ASSERT_TRUE(TickUntil([&] { return lc->nextButton->interactable; }, 30.0f));
  }
  bool Press(const char* button) { return host::EventSystem::Current().Click(button); }
  std::string Scene() { return rt().activeScene().name(); }
  // The scene change comes half a second after the press.
  void ExpectSceneAfterHalfASecond(const std::string& scene) {
    Tick(25);
    EXPECT_EQ(Scene(), "PlayLevel") << "the fade runs before the scene changes";
    Tick(10);
    EXPECT_EQ(Scene(), scene);
  }
};

TEST_F(SceneFlowTest, ReplayPlaysTheSameLevelAgain) {
  ASSERT_TRUE(Press("ReplayButton"));
  ExpectSceneAfterHalfASecond("PlayLevel");
  EXPECT_EQ(GlobalData::currentLevel(), "Level1");
  Tick(60);
  const LevelController* again = rt().FindObjectOfType<LevelController>();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->running);
  EXPECT_FALSE(again->levelCompleted) << "a fresh play of the level";
}

TEST_F(SceneFlowTest, NextPlaysTheFollowingLevelOfTheCatalogue) {
  ASSERT_EQ(GlobalData::nextMap(), "Level2");
  ASSERT_TRUE(Press("NextButton"));
  ExpectSceneAfterHalfASecond("PlayLevel");
  EXPECT_EQ(GlobalData::currentLevel(), "Level2");
}

TEST_F(SceneFlowTest, NextAfterAFiveOrATenShowsTheOpportunitiesBoxInstead) {
  for (const char* name : {"Apprentice Level 5", "Master Level 10", "Journeyperson Level 15"}) {
    SCOPED_TRACE(name);
    lc->levelData->levelName = name;
    lc->nextButton->interactable = true;
    ASSERT_TRUE(Press("NextButton"));
    EXPECT_FALSE(lc->nextButton->interactable);
    ASSERT_TRUE(lc->zpoPopup);
    EXPECT_TRUE(lc->zpoPopup->showing());
    Tick(60);
    EXPECT_EQ(Scene(), "PlayLevel");
    EXPECT_EQ(GlobalData::currentLevel(), "Level1") << "only the box's own control goes on";
    lc->zpoPopup->HideBox();
    Tick(60);
  }
}

TEST_F(SceneFlowTest, NextAfterTheLastLevelShowsTheEndScreen) {
  lc->levelData->lastlevel = true;
  ASSERT_TRUE(Press("NextButton"));
  ExpectSceneAfterHalfASecond("EndScene");
}

TEST_F(SceneFlowTest, TheMenuButtonWhilePausedRestoresTimeAndLeaves) {
  host::Time::SetTimeScale(0.0f);
  ASSERT_TRUE(Press("MenuButton"));
  EXPECT_EQ(host::Time::timeScale(), 1.0f) << "time runs again before the scene change is set up";
  ExpectSceneAfterHalfASecond("MainMenu");
}

}  // namespace
