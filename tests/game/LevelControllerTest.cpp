// The level controller's load, objective list and per-frame check on a play scene built in code,
// with level templates from tests/content-fixtures/levels and real delivery zones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "game/GameState.h"
#include "game/LevelData.h"
#include "tests/game/LevelFixture.h"

namespace {

using leveltest::LevelTest;

// With the same name for template and level, StartLevel leaves levelOverride alone, so the
// template is found through the current level itself. The 4.5 hours and the row texts come from
// the "Untimed" fixture.
TEST_F(LevelTest, LoadsTheLevelNumbersItsZonesAndStacksOneRowPerZone) {
  StartLevel("Untimed", "Untimed");
  ASSERT_TRUE(lc->levelData);
  EXPECT_TRUE(lc->running);
  EXPECT_FLOAT_EQ(lc->levelHours, 4.5f);
  EXPECT_EQ(levelNumber->text, "Apprentice Level 1");

  const std::vector<std::string> texts{"Move the pipes", "Move the bricks", "Move the barrels"};
  // The sizes are asserted, not just expected, because the loop below indexes both lists up to 2
  // and would read past the end of a shorter one.
  ASSERT_EQ(lc->targets.size(), 3u);
  ASSERT_EQ(lc->targetToggles.size(), 3u);
  // Indices count from 0 while the zone names count from 1, and rows go down in steps of 100:
  // Zone1 has index 0 at y 0, Zone2 index 1 at y -100, Zone3 index 2 at y -200.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    DropTarget* zone = lc->targets[static_cast<std::size_t>(i)].get();
    EXPECT_EQ(zone->index, i);
    EXPECT_EQ(zone->gameObject().name, "Zone" + std::to_string(i + 1));  // the host's order
    host::Toggle* row = lc->targetToggles[static_cast<std::size_t>(i)].get();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->transform().parent(), &objectives->transform());
    EXPECT_EQ(row->transform().localPosition(), host::Vec3(0.0f, -100.0f * static_cast<float>(i), 0.0f));
    EXPECT_EQ(row->transform().localScale(), host::Vec3(1.0f));
    EXPECT_EQ(row->gameObject().GetComponentInChildren<host::Text>()->text, texts[static_cast<std::size_t>(i)]);
  }
  EXPECT_EQ(jobValue->text, "Damage Caused\n$0");
}

TEST_F(LevelTest, AnUntimedLevelHasItsTimeGoalMetAtLoadAndIsNeverLostByTime) {
  StartLevel("Untimed", "Untimed");
  // The key is spelled out instead of built with ProgressKeys, which pins the stored format: the
  // player id "p1" from the fixture, the level name, then "-Time". A changed format would orphan
  // saved progress.
  EXPECT_EQ(Stored("p1Untimed-Time"), "complete");
  Tick(600);  // ten seconds with a clock that reads 0
  EXPECT_TRUE(lc->running);
  EXPECT_EQ(title->text, "");
}

TEST_F(LevelTest, LevelOverrideChoosesTheTemplateWhileKeysKeepTheCurrentLevel) {
  // The template and the level differ here, so StartLevel sets levelOverride to "Untimed" and the
  // current level to "Level7". The title text then comes from the template, while progress is
  // stored under Level7.
  StartLevel("Untimed", "Level7");
  EXPECT_EQ(levelNumber->text, "Apprentice Level 1");
  EXPECT_EQ(Stored(ProgressKeys::Time("Level7")), "complete");
  EXPECT_FALSE(host::Prefs().HasKey(ProgressKeys::Time("Untimed")));
}

TEST_F(LevelTest, ALevelAlreadyInTheSceneIsUsedAndNothingIsLoaded) {
  host::Object* placed = Make("Placed");
  placed->tag = "Level";
  auto* data = placed->AddComponent<LevelData>();
  data->levelName = "Placed level";
  data->jobHours = 3.0f;
  host::LogCapture log;
  // Neither name has a template, so an attempt to load would log an error, as the next test shows.
  // Zero errors therefore proves that the object tagged "Level" was taken as it stood. It has no
  // zones, so the target list stays empty.
  StartLevel("NoSuchLevel", "NoSuchLevel");
  EXPECT_EQ(lc->levelData.get(), data);
  EXPECT_EQ(levelNumber->text, "Placed level");
  EXPECT_EQ(log.Count(host::LogLevel::Error), 0);
  EXPECT_TRUE(lc->targets.empty());
}

// Levels that cannot be played go back to the menu with an error naming the level.
TEST_F(LevelTest, AnUnplayableLevelLogsItsNameAndLeavesForTheMenu) {
  struct Case {
    const char* level;
    const char* why;
  };
  for (const Case& c : {Case{"NoSuchLevel", "there is no resource"}, Case{"NoData", "no LevelData"},
                        Case{"NoLoad", "no neededObject"}}) {
    SCOPED_TRACE(c.level);
    // One controller serves all three cases, so its state is put back by hand before each;
    // otherwise a value left by the previous case could decide the next one.
    lc->running = false;
    lc->targets.clear();
    lc->targetToggles.clear();
    lc->levelData.reset();
    GlobalData::currentLevel() = c.level;
    host::LogCapture log;
    // LoadLevel is called directly, without a tick, so its return value can be checked along with
    // the log and the running flag.
    EXPECT_FALSE(lc->LoadLevel());
    EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, std::string("Cannot play level \"") + c.level + "\""));
    EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, c.why));
    EXPECT_FALSE(lc->running);
    // A level object may have been created before the load was refused. It has to go at once,
    // because an object tagged "Level" is used in place of loading, and the next case would then
    // check the wrong level.
    if (host::Object* level = rt().FindWithTag("Level")) rt().DestroyImmediate(level);
  }
}

TEST_F(LevelTest, AnUnplayableLevelNeverStartsRunning) {
  host::LogCapture log;
  StartLevel("NoData", "NoData");
  Tick(5);
  EXPECT_FALSE(lc->running);
  EXPECT_EQ(title->text, "");  // neither sequence started
  EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, "NoData"));
}

// The zone completes first and puts its marker on the canvas; the row's toggle follows about a
// second later. Only the third zone gets its load, so the other two rows must stay off and the
// level must keep running.
TEST_F(LevelTest, ACompletedZoneTicksItsRowOneSecondAfterItsMarker) {
  StartLevel("Untimed", "Untimed");
  DropTarget* third = Zones()[2];
  SettleLoad(*third);
  ASSERT_TRUE(TickUntil([&] { return third->completed; }, 400));

  // The marker is the first child of the main canvas, at the zone's screen point.
  host::Transform* first = canvas->transform().GetChild(0);
  ASSERT_EQ(first->gameObject().name, "Ding");
  // The marker takes x and y from the camera's projection of the zone, but its z is expected to be
  // 0, not the depth that the projection carries.
  const host::Vec3 screen = camera->WorldToScreenPoint(third->transform().position());
  EXPECT_NEAR(first->position().x, screen.x, 1e-3f);
  EXPECT_NEAR(first->position().y, screen.y, 1e-3f);
  EXPECT_FLOAT_EQ(first->position().z, 0.0f);

  EXPECT_FALSE(lc->targetToggles[2]->isOn());
  // Ticks are a sixtieth of a second, so 54 of them end at 0.9 s and 12 more at 1.1 s. The two
  // checks bracket the one-second delay without depending on the exact frame.
  Tick(54);  // 0.9 s
  EXPECT_FALSE(lc->targetToggles[2]->isOn());
  Tick(12);  // 1.1 s
  EXPECT_TRUE(lc->targetToggles[2]->isOn());
  EXPECT_FALSE(lc->targetToggles[0]->isOn());
  EXPECT_FALSE(lc->targetToggles[1]->isOn());
  EXPECT_TRUE(lc->running);  // two zones still open

  // Lifting the load out again clears the tick.
  third->collisions.clear();
  Tick(2);
  EXPECT_FALSE(lc->targetToggles[2]->isOn());
}

// The shortcut needs developer mode and acts on the key's release, not while it is held. The same
// key is therefore played through twice, first outside developer mode.
TEST_F(LevelTest, ReleasingWCompletesEveryZoneAndTheLevelInTheSameFrame) {
  StartLevel("Untimed", "Untimed");
  // A player's game: the developer key does nothing.
  rt().input().QueueKeyDown(host::Key::W);
  Tick();
  rt().input().QueueKeyUp(host::Key::W);
  Tick(2);
  EXPECT_TRUE(lc->running);
  for (DropTarget* z : Zones()) EXPECT_FALSE(z->completed);

  SetDeveloperMode(true);
  rt().input().QueueKeyDown(host::Key::W);
  Tick(3);  // held, not released: nothing
  EXPECT_TRUE(lc->running);
  for (DropTarget* z : Zones()) EXPECT_FALSE(z->completed);

  rt().input().QueueKeyUp(host::Key::W);
  // A single tick must complete the zones, finish the level, clear the running flag and stop the
  // timer; a second tick here would hide a step that lags one frame behind.
  Tick();
  EXPECT_TRUE(lc->levelCompleted);
  EXPECT_FALSE(lc->running);
  EXPECT_FALSE(timer->runTime);
}

TEST_F(LevelTest, UpdateObjectiveOutsideTheListIsRefused) {
  // Three zones give valid indices 0 to 2, so 3 is the first one past the end and -1 the first
  // below. One call passes true and the other false, so refusal is checked for both ticking and
  // clearing.
  StartLevel("Untimed", "Untimed");
  host::LogCapture log;
  lc->UpdateObjective(3, host::Vec3(0.0f), true);
  lc->UpdateObjective(-1, host::Vec3(0.0f), false);
  EXPECT_EQ(log.Count(host::LogLevel::Error), 2);
}

}  // namespace
