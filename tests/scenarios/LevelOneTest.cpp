// The play scene "PlayLevel" with the first level, as shipped in the build's content folder: the
// level is loaded with its objective row, winning it goes through the rank-up panel to the result
// panel and stores the level as beaten; and the level can be won the way a player wins it, with
// the axes and the grab button alone.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/scene/Camera.h"
#include "engine/ui/Text.h"
#include "game/CameraController.h"
#include "game/CraneController.h"
#include "game/DropTarget.h"
#include "game/GlobalData.h"
#include "game/Grabbable.h"
#include "game/Grabber.h"
#include "game/LevelController.h"
#include "game/Money.h"
#include "game/PlayerData.h"
#include "game/ProgressKeys.h"
#include "tests/scenarios/PlaySceneFixture.h"

namespace {

class LevelOneTest : public jibtest::PlaySceneTest {
 protected:
  void SetUp() override {
    Play("Level1");
    ASSERT_TRUE(lc->running) << "the level loaded and the controller runs it";
  }

  // After the last zone completed: the rank-up panel's next control leads to the result panel,
  // which has finished counting once the next button comes on.
  void FinishThroughRankUp() {
    ASSERT_TRUE(TickUntil([&] { return !lc->running; }, 5.0f)) << "the completed level ends";
    ASSERT_TRUE(TickUntil([&] { return host::EventSystem::Current().Click("RankUpNext"); }, 10.0f))
        << "the first win raises the rank, and the rank-up panel's next control can be pressed";
    ASSERT_TRUE(TickUntil([&] { return lc->nextButton && lc->nextButton->interactable; }, 20.0f))
        << "the result panel finishes its count and offers the next level";
  }
};

TEST_F(LevelOneTest, TheLevelLoadsWithOneZoneItsObjectiveRowAndNoClock) {
  ASSERT_TRUE(lc->levelData);
  EXPECT_EQ(lc->levelData->realName, "Level1");
  EXPECT_EQ(Text(lc->levelNumberText), "Apprentice Level 1");
  ASSERT_EQ(lc->targets.size(), 1u);
  ASSERT_EQ(lc->targetToggles.size(), 1u);
  ASSERT_TRUE(lc->targetToggles[0]) << "the zone has its row in the objective list";
  EXPECT_FALSE(lc->targetToggles[0]->isOn());
  const host::Text* row = lc->targetToggles[0]->gameObject().GetComponentInChildren<host::Text>(true);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->text, lc->targets[0]->objectiveText);
  EXPECT_FALSE(row->text.empty());
  // Untimed: a minute later nothing has been lost and the level still runs.
  Tick(60 * 60);
  EXPECT_TRUE(lc->running);
  EXPECT_FALSE(lc->loseStarted);
}

TEST_F(LevelOneTest, WinningGoesThroughTheRankUpPanelToAPaidResultAndStoresTheLevelBeaten) {
  EXPECT_EQ(host::Prefs().GetString(ProgressKeys::Status("Level1")), "");
  lc->WinNow();
  FinishThroughRankUp();

  EXPECT_TRUE(lc->levelCompleted);
  EXPECT_EQ(host::Prefs().GetString(ProgressKeys::Status("Level1")), "beaten");
  EXPECT_EQ(PlayerData::currentRank, 1) << "the level ranks the apprentice up";
  const float wage = PlayerData::rankWages[static_cast<std::size_t>(PlayerData::currentRank)];
  EXPECT_EQ(lc->levelValue, static_cast<int>(2.0f * wage));
  EXPECT_GT(lc->levelValue, 0);
  EXPECT_EQ(lc->damageDone, 0);
  EXPECT_EQ(lc->currentValue, lc->levelValue);
  EXPECT_EQ(Text(lc->winPanelTitle), "Great!");
  EXPECT_EQ(Text(lc->hoursText), "2");
  EXPECT_EQ(Text(lc->timeBonusText), "+$0") << "an untimed level pays no time bonus";
  EXPECT_EQ(Text(lc->totalText).front(), '+');
  EXPECT_NE(Text(lc->totalText), "+$0");
}

class StoredRankTest : public jibtest::PlaySceneTest {};

TEST_F(StoredRankTest, AStoreAtTheTopRankPaysItsWageAndKeepsTheRank) {
  Play("Level1", [] { host::Prefs().SetInt(ProgressKeys::CurrentRank(), PlayerData::kTopRank); });
  ASSERT_EQ(PlayerData::currentRank, PlayerData::kTopRank) << "the stored rank is loaded before the level";
  const float wage = PlayerData::rankWages[PlayerData::kTopRank];
  lc->WinNow();
  ASSERT_TRUE(TickUntil([&] { return !lc->running; }, 5.0f));
  ASSERT_NE(lc->outcome(), nullptr);
  EXPECT_EQ(lc->outcome()->rankBefore, PlayerData::kTopRank);
  EXPECT_EQ(lc->outcome()->rankAfter, PlayerData::kTopRank);
  EXPECT_EQ(lc->outcome()->pay, static_cast<int>(2.0f * wage));
  ASSERT_TRUE(TickUntil([&] { return host::EventSystem::Current().Click("RankUpNext"); }, 10.0f))
      << "a new level still shows the rank-up panel at the top rank";
  ASSERT_TRUE(TickUntil([&] { return lc->nextButton->interactable; }, 20.0f));
  EXPECT_EQ(Text(lc->wagesText), Money::FormatC0(wage));
  EXPECT_EQ(host::Prefs().GetInt(ProgressKeys::CurrentRank(), 0), PlayerData::kTopRank);
  EXPECT_EQ(host::Prefs().GetInt(ProgressKeys::TotalEarnings(), 0), static_cast<int>(2.0f * wage));
}

// The player's way: lower onto the barrel slowly, grab, hoist, run the trolley out over the slab,
// let the swing die down, set the load down gently, release.
TEST_F(LevelOneTest, DrivenWithTheAxesAndTheGrabButtonTheBarrelIsDeliveredAndTheLevelWon) {
  auto* crane = rt().FindObjectOfType<CraneController>();
  ASSERT_NE(crane, nullptr);
  ASSERT_TRUE(crane->grabber) << "the crane's hook has its grabber";
  Grabber& grabber = *crane->grabber;
  host::Object* hook = rt().Find("Hook");
  host::Object* trolley = rt().Find("Trolley");
  const DropTarget& zone = *lc->targets[0];
  ASSERT_TRUE(hook && trolley && zone.neededObject);
  const host::Object& barrel = zone.neededObject->gameObject();
  auto hookHeight = [&] { return hook->transform().position().y; };
  auto barrelTop = [&] { return barrel.transform().position().y + 0.6f; };
  auto& input = rt().input();
  auto hold = [&](float yaw, float trolleyAxis, float hoist) {
    input.SetAxis("Yaw", yaw);
    input.SetAxis("Trolley", trolleyAxis);
    input.SetAxis("Pulley", hoist);
  };

  // Down fast to a few metres above the barrel, then slowly onto it.
  hold(0, 0, -1);
  ASSERT_TRUE(TickUntil([&] { return hookHeight() - barrelTop() < 3.0f; }, 30.0f));
  hold(0, 0, -0.4f);
  ASSERT_TRUE(TickUntil([&] { return grabber.hitAThing; }, 20.0f)) << "the hook reaches the barrel's grab point";
  Tick(30);
  hold(0, 0, 0);
  Tick(30);
  EXPECT_EQ(lc->damageDone, 0) << "a slow approach does not knock the barrel";
  {
    // The offered grab button floats clear of what it offers: the player still sees the hook on
    // the barrel.
    Tick(30);  // its pop-in
    host::Object* button = rt().Find("GrabButton");
    ASSERT_TRUE(button && CameraController::currentCam);
    host::Vec3 corners[4];
    button->GetComponent<host::RectTransform>()->GetWorldCorners(corners);
    for (const host::Vec3 world : {hook->transform().position(), barrel.transform().position()}) {
      const host::Vec3 p = CameraController::currentCam->WorldToScreenPoint(world);
      const bool inside = p.x >= corners[0].x && p.x <= corners[2].x && p.y >= corners[0].y && p.y <= corners[2].y;
      EXPECT_FALSE(inside) << "the button covers (" << world.x << ", " << world.y << ", " << world.z << ")";
    }
  }
  ASSERT_TRUE(host::EventSystem::Current().Click("GrabButton"));
  Tick(5);
  ASSERT_TRUE(grabber.holdingAThing);
  EXPECT_EQ(grabber.currentHitGrabbable.get(), zone.neededObject.get());

  // Up, out over the slab, and wait for the swing to settle.
  hold(0, 0, 1);
  ASSERT_TRUE(TickUntil([&] { return barrel.transform().position().y > 6.0f; }, 20.0f));
  // A gentle trolley run keeps the load's swing well inside the slab.
  hold(0, 0.3f, 0);
  const float slabX = zone.transform().position().x;
  ASSERT_TRUE(TickUntil([&] { return trolley->transform().position().x > slabX - 0.6f; }, 30.0f));
  hold(0, 0, 0);
  Tick(60 * 8);
  const host::Vec3 over = barrel.transform().position();
  EXPECT_NEAR(over.x, slabX, 1.5f);
  EXPECT_NEAR(over.z, zone.transform().position().z, 1.5f);

  // Down, slowly for the last metres, then let go.
  hold(0, 0, -1);
  ASSERT_TRUE(TickUntil([&] { return barrel.transform().position().y < 3.0f; }, 30.0f));
  hold(0, 0, -0.4f);
  ASSERT_TRUE(TickUntil([&] { return barrel.transform().position().y < 0.7f; }, 20.0f));
  Tick(60);
  hold(0, 0, 0);
  ASSERT_TRUE(host::EventSystem::Current().Click("GrabButton"));
  Tick(5);
  EXPECT_FALSE(grabber.holdingAThing);

  ASSERT_TRUE(TickUntil([&] { return zone.completed; }, 5.0f)) << "the barrel rests in the zone for its hold time";
  FinishThroughRankUp();
  EXPECT_EQ(host::Prefs().GetString(ProgressKeys::Status("Level1")), "beaten");
  EXPECT_EQ(lc->damageDone, 0) << "a gentle delivery does no damage";
  EXPECT_EQ(Text(lc->winPanelTitle), "Great!");
}

}  // namespace
