// Damage accounting: costs booked on the level's totals, cost markers on the main canvas, and a
// load lost out of bounds losing the level once.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Runtime.h"
#include "engine/ui/Text.h"
#include "game/CostMarker.h"
#include "game/GameState.h"
#include "game/LevelData.h"
#include "game/Money.h"
#include "tests/game/LevelFixture.h"

namespace {

using leveltest::LevelTest;

// Causes damage and losses through the level controller's own calls, then reads its totals, the
// panel texts and the markers on the canvas. A damage call raises damageDone, lowers currentValue
// by the same cost and adds a marker, whose label MarkerText reads from the marker's first child.
// Panel texts are read after a Tick, since the frame update writes them. Several tests put a known
// word in the title after a loss, so that a second lose sequence would show by overwriting it.
std::string MarkerText(host::Transform& marker) {
  const host::Text* label = marker.GetChild(0)->gameObject().GetComponent<host::Text>();
  return label ? label->text : std::string("(no label)");
}

TEST_F(LevelTest, HitsAreBookedAndEachShowsItsMarker) {
  StartLevel("Untimed", "Untimed");
  host::Object* building = Make("Building");
  building->transform().SetPosition(host::Vec3(2.0f, 1.0f, 0.0f));
  host::Object* wall = Make("Wall");
  wall->transform().SetPosition(host::Vec3(-3.0f, 0.0f, 0.0f));
  host::Object* crate = Make("Crate");
  crate->transform().SetPosition(host::Vec3(1.0f, 2.0f, 0.0f));
  const int before = lc->currentValue;

  lc->HitScenery(building, 100);
  // Each marker is fetched at index 0 straight after its call, so the newest must sit in front of
  // the older ones. The references keep following their own markers as these move back.
  host::Transform& bang = *canvas->transform().GetChild(0);
  lc->KnockSomethingToGround(wall, 250);
  host::Transform& crash = *canvas->transform().GetChild(0);
  lc->DamageGrabbable(&crate->transform(), 40);
  host::Transform& knock = *canvas->transform().GetChild(0);

  EXPECT_EQ(lc->damageDone, 390);
  // Compared with the value noted before the hits, so the level's starting value does not matter:
  // 100 + 250 + 40 = 390.
  EXPECT_EQ(lc->currentValue, before - 390);
  EXPECT_TRUE(lc->causedDamage);
  EXPECT_EQ(bang.gameObject().name, "Bang");
  EXPECT_EQ(crash.gameObject().name, "Crash");
  EXPECT_EQ(knock.gameObject().name, "Bang");
  EXPECT_EQ(MarkerText(bang), "-$100");
  EXPECT_EQ(MarkerText(crash), "-$250");
  EXPECT_EQ(MarkerText(knock), "-$40");

  // Scenery markers sit at the object's screen point.
  const host::Vec3 s = camera->WorldToScreenPoint(building->transform().position());
  EXPECT_NEAR(bang.position().x, s.x, 1e-3f);
  EXPECT_NEAR(bang.position().y, s.y, 1e-3f);
  EXPECT_FLOAT_EQ(bang.position().z, 0.0f);
  // A load's marker is shifted by up to half a metre sideways and up to 0.75 m up.
  const host::Vec3 c0 = camera->WorldToScreenPoint(crate->transform().position());
  const host::Vec3 cx = camera->WorldToScreenPoint(crate->transform().position() + host::Vec3(1.0f, 0.0f, 0.0f));
  const host::Vec3 cy = camera->WorldToScreenPoint(crate->transform().position() + host::Vec3(0.0f, 1.0f, 0.0f));
  // Dividing by the screen distance of one world metre turns the pixel offset back into metres, so
  // the limits hold at any resolution or camera distance.
  const float dx = (knock.position().x - c0.x) / (cx.x - c0.x);
  const float dy = (knock.position().y - c0.y) / (cy.y - c0.y);
  EXPECT_GE(dx, -0.5f - 1e-4f);
  EXPECT_LE(dx, 0.5f + 1e-4f);
  EXPECT_GE(dy, -1e-4f);
  EXPECT_LE(dy, 0.75f + 1e-4f);

  Tick();
  EXPECT_EQ(jobValue->text, "Damage Caused\n$390");
}

TEST_F(LevelTest, AMarkerShowsThePlainCostAndTheDamageLineGroupsIt) {
  StartLevel("Untimed", "Untimed");
  lc->HitScenery(Make("Tower"), 1500);
  EXPECT_EQ(MarkerText(*canvas->transform().GetChild(0)), "-$1500");
  Tick();
  EXPECT_EQ(jobValue->text, "Damage Caused\n$1,500");
}

TEST_F(LevelTest, MarkersRemoveThemselves) {
  StartLevel("Untimed", "Untimed");
  host::Object* tmpl = Template(R"({"name": "Puff", "components": [{"type": "RectTransform"},
      {"type": "CostMarker", "fields": {"lifetime": 0.5, "riseSpeed": 60}}],
      "children": [{"name": "Label", "components": [{"type": "Text"}]}]})");
  lc->bangUITemplate = tmpl;
  lc->HitScenery(Make("Post"), 10);
  // The Ref turns false once its object is destroyed, which is what the last check relies on; a
  // raw pointer could not tell.
  host::Ref<host::Object> marker(&canvas->transform().GetChild(0)->gameObject());
  const float y0 = marker->transform().position().y;
  Tick(15);
  ASSERT_TRUE(marker);
  EXPECT_GT(marker->transform().position().y, y0);
  Tick(30);
  EXPECT_FALSE(marker);
}

TEST_F(LevelTest, LostLoadLosesTheLevelOnlyWhileItCanBeLost) {
  struct Case {
    const char* name;
    bool completed;
    bool ignoreBounds;
    bool loses;
  };
  for (const Case& c : {Case{"in play", false, false, true}, Case{"after completion", true, false, false},
                        Case{"bounds ignored", false, true, false}}) {
    SCOPED_TRACE(c.name);
    title->text.clear();
    lc->levelCompleted = c.completed;
    // The cases share one controller and the first one loses, so its mark must be cleared, or the
    // later cases would stay silent for the wrong reason.
    lc->loseStarted = false;
    auto* data = Make("Data")->AddComponent<LevelData>();
    data->ignoreLevelBounds = c.ignoreBounds;
    lc->levelData = data;
    lc->LostGrabbable();
    EXPECT_EQ(title->text, c.loses ? "You Lost!" : "");
  }
}

TEST_F(LevelTest, ALostLevelIsLostOnceWhateverLosesItAgain) {
  StartLevel("Timed", "Level2");
  lc->LostGrabbable();
  EXPECT_EQ(title->text, "You Lost!");
  EXPECT_FALSE(lc->running);
  title->text = "marker";
  lc->LostGrabbable();
  // Two hundred frames leave time for a delayed lose sequence to reach the title, not just one
  // that writes at once.
  Tick(200);
  EXPECT_EQ(title->text, "marker");  // no second lose sequence rewrote the panel
  EXPECT_EQ(lc->outcome()->reason, LevelEndReason::LoadLost);
}

TEST_F(LevelTest, ALevelLostByTimeIsNotLostAgainByALoad) {
  StartLevel("Timed", "Level2");
  timer->StartTime();
  // With the clock running and no time left, the next frame ends the level by time, before the
  // load is reported lost.
  timer->remainingGameTime = 0.0f;
  Tick();
  EXPECT_EQ(title->text, "You Lost!");
  title->text = "marker";
  lc->LostGrabbable();
  Tick(200);
  EXPECT_EQ(title->text, "marker");
  EXPECT_EQ(lc->outcome()->reason, LevelEndReason::TimeOut);
}

TEST_F(LevelTest, DamageDuringTheWinCountStillAddsUp) {
  StartLevel("Untimed", "Untimed");
  lc->HitScenery(Make("Shed"), 20);
  SetDeveloperMode(true);
  rt().input().QueueKeyDown(host::Key::W);  // pressed and released within the frame
  rt().input().QueueKeyUp(host::Key::W);
  Tick();
  ASSERT_FALSE(lc->running);
  // Into the damage count, then another knock.
  ASSERT_TRUE(TickUntil([&] { return damage->text == "-$10"; }));
  lc->HitScenery(Make("Fence"), 1200);
  // 20 + 1200 = 1220 of damage against a value of 56 leaves -1164; a count that had fixed its
  // target at the start would never get there.
  ASSERT_TRUE(TickUntil([&] { return total->text == "-" + Money::FormatC0(1220 - 56); }));
  EXPECT_EQ(lc->damageDone, 1220);
  EXPECT_EQ(damage->text, "-$1,220");
  EXPECT_EQ(lc->currentValue, 56 - 1220);
}

}  // namespace
