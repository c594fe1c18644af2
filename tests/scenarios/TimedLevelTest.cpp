// The first timed level as shipped (the seventh apprentice level, two barrels, a rank-up), played
// in real physics: the autopilot delivers both barrels with the axes and the grab button alone
// inside the clock and the level pays out with its time bonus; left alone the clock runs out; a
// barrel knocked out of the site loses the level; a barrel dropped from a height books its impact
// and a job whose damage eats its pay ends in "Too much damage!".
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Toggle.h"
#include "game/DropTarget.h"
#include "game/Grabbable.h"
#include "game/Money.h"
#include "game/ProgressKeys.h"
#include "game/TimeBarController.h"
#include "tests/scenarios/PlaySceneFixture.h"

namespace {

constexpr const char* kLevel = "Level8a";

class TimedLevelTest : public jibtest::PlaySceneTest {
 protected:
  void SetUp() override { Play(kLevel); }

  // The clock starts when the countdown ends.
  void WaitForTheCountdown() {
    ASSERT_TRUE(lc->timer);
    ASSERT_TRUE(TickUntil([&] { return lc->running && lc->timer->runTime; }, 10.0f))
        << "the countdown ends and the clock runs";
  }

  Grabbable& Barrel(const char* name) {
    host::Object* o = rt().Find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o->GetComponent<Grabbable>();
  }
};

TEST_F(TimedLevelTest, TheAutopilotDeliversBothBarrelsInOrderAndTheJobPaysOut) {
  WaitForTheCountdown();
  ASSERT_EQ(lc->targets.size(), 2u);
  ASSERT_TRUE(lc->levelData && lc->levelData->timed);

  struct ZoneLog {
    double filledAt = -1, completedAt = -1, tickedAt = -1;
  };
  std::vector<ZoneLog> log(2);
  Autopilot pilot(rt());
  const bool ended = TickUntil(
      [&] {
        pilot.Step();
        const double now = rt().time().time;
        for (std::size_t i = 0; i < 2; ++i) {
          const DropTarget& zone = *lc->targets[i];
          if (zone.filled && log[i].filledAt < 0) log[i].filledAt = now;
          if (!zone.filled && !zone.completed) log[i].filledAt = -1;  // a stay that did not last
          if (zone.completed && log[i].completedAt < 0) log[i].completedAt = now;
          if (lc->targetToggles[i]->isOn() && log[i].tickedAt < 0) log[i].tickedAt = now;
        }
        return lc->nextButton && lc->nextButton->interactable;
      },
      400.0f);
  ASSERT_TRUE(ended) << "the level is won and the result panel has counted up (autopilot in phase "
                     << Autopilot::PhaseName(pilot.phase()) << ")";

  const DropTarget& first = *lc->targets[0];
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE("zone " + std::to_string(i));
    ASSERT_GE(log[i].completedAt, 0.0);
    // The barrel rests in the zone, free, for the zone's hold time before it counts.
    EXPECT_GE(log[i].completedAt - log[i].filledAt, lc->targets[i]->timeToFillZone - 0.05);
    // The objective row is ticked one second after the completion marker.
    EXPECT_NEAR(log[i].tickedAt - log[i].completedAt, 1.0, 2.0 / 60.0);
  }
  EXPECT_LT(log[0].completedAt, log[1].completedAt) << "objective order";
  EXPECT_TRUE(first.completed);

  EXPECT_TRUE(lc->levelCompleted);
  EXPECT_EQ(lc->damageDone, 0) << "gentle deliveries do no damage";
  EXPECT_GT(lc->timer->remainingGameTime, 0.0f) << "inside the clock";
  const float wage = PlayerData::rankWages[static_cast<std::size_t>(PlayerData::currentRank)];
  EXPECT_EQ(lc->levelValue, static_cast<int>(lc->levelData->jobHours * wage));
  const bool bonus = lc->timer->remainingGameTime >= lc->timer->bonusTimeCutoff;
  EXPECT_EQ(lc->currentValue, lc->levelValue + (bonus ? lc->timeBonusValue : 0));
  EXPECT_EQ(Text(lc->winPanelTitle), "Great!");
  EXPECT_EQ(Text(lc->hoursText), fmt::format("{}", lc->levelData->jobHours));
  EXPECT_EQ(Text(lc->earningsText), Money::FormatC0(lc->levelValue));
  EXPECT_EQ(Text(lc->damageText), "-$0");
  EXPECT_EQ(Text(lc->totalText), "+" + Money::FormatC0(lc->currentValue));

  host::PrefsStore& prefs = host::Prefs();
  EXPECT_EQ(prefs.GetString(ProgressKeys::Status(kLevel)), "beaten");
  EXPECT_EQ(prefs.GetString(ProgressKeys::Damage(kLevel)), "complete") << "no damage done";
  EXPECT_EQ(prefs.GetString(ProgressKeys::Time(kLevel)) == "complete", bonus);
  EXPECT_EQ(Text(lc->timeBonusText), bonus ? "+" + Money::FormatC0(lc->timeBonusValue) : "+$0");
  // The earnings are booked before the time bonus is paid on the panel.
  EXPECT_EQ(prefs.GetInt(ProgressKeys::TotalEarnings(), 0), lc->levelValue);
}

TEST_F(TimedLevelTest, LeftAloneTheClockRunsOutAndTheLevelIsLost) {
  WaitForTheCountdown();
  const float limit = lc->timer->totalGameTime;
  ASSERT_GT(limit, 0.0f);
  ASSERT_FALSE(TickUntil([&] { return lc->loseStarted; }, limit - 1.0f)) << "nothing is lost before the time is up";
  ASSERT_TRUE(TickUntil([&] { return lc->loseStarted; }, 3.0f)) << "the clock runs out";
  Tick(60 * 5);
  EXPECT_FALSE(lc->levelCompleted);
  EXPECT_FALSE(lc->running);
  EXPECT_EQ(Text(lc->winPanelTitle), "You Lost!");
  EXPECT_EQ(Text(lc->earningsText), "0");
  EXPECT_EQ(Text(lc->damageText), "$0");
  EXPECT_EQ(Text(lc->totalText), "+$0") << "nothing was damaged, so nothing is owed";
  EXPECT_FALSE(lc->nextButton->interactable);
  EXPECT_EQ(host::Prefs().GetString(ProgressKeys::Status(kLevel)), "") << "a lost level is not stored";
  const host::Object* sticks = rt().Find("ControlSticks");
  ASSERT_NE(sticks, nullptr);
  EXPECT_LT(sticks->GetComponent<host::CanvasGroup>()->alpha, 0.05f) << "the control sticks have faded out";
}

TEST_F(TimedLevelTest, ABarrelKnockedOutOfTheSiteLosesTheLevel) {
  WaitForTheCountdown();
  // A hard knock sideways: the barrel rolls off past the level's bounds.
  Barrel("BarrelB").gameObject().GetComponent<host::Rigidbody>()->SetVelocity(host::Vec3(0.0f, 8.0f, 60.0f));
  ASSERT_TRUE(TickUntil([&] { return lc->loseStarted; }, 10.0f)) << "leaving the bounds loses the level";
  Tick(60 * 3);
  EXPECT_EQ(Text(lc->winPanelTitle), "You Lost!");
  EXPECT_FALSE(lc->levelCompleted);
  EXPECT_FALSE(lc->nextButton->interactable);
}

TEST_F(TimedLevelTest, ADroppedBarrelBooksItsImpactAndTooMuchDamageEatsThePay) {
  WaitForTheCountdown();
  Grabbable& barrel = Barrel("BarrelA");
  host::Rigidbody& body = *barrel.gameObject().GetComponent<host::Rigidbody>();
  // Lifted 20 m over its spot and let go: it meets the ground at about 19.8 m/s.
  body.SetPosition(barrel.transform().position() + host::Vec3(0.0f, 20.0f, 0.0f));
  body.SetVelocity(host::Vec3(0.0f));
  ASSERT_TRUE(TickUntil([&] { return lc->damageDone > 0; }, 5.0f)) << "the landing is booked";
  EXPECT_GT(lc->damageDone, static_cast<int>(15.0f * barrel.baseValue));
  EXPECT_LT(lc->damageDone, static_cast<int>(21.0f * barrel.baseValue) + 1);

  ASSERT_TRUE(lc->levelData->rankUpOnCompletion) << "the level would raise the rank";
  const int rank = PlayerData::currentRank;
  lc->WinNow();
  ASSERT_TRUE(TickUntil([&] { return !lc->running; }, 5.0f));
  ASSERT_NE(lc->outcome(), nullptr);
  EXPECT_EQ(lc->outcome()->reason, LevelEndReason::DamageAtePay);
  // A job lost to damage raises no rank: no rank-up panel, the result panel comes by itself.
  Tick(60 * 30);
  EXPECT_FALSE(host::EventSystem::Current().Click("RankUpNext")) << "the rank-up panel never came up";
  ASSERT_LT(lc->currentValue, 0) << "the damage is more than the job pays";
  EXPECT_EQ(Text(lc->winPanelTitle), "Too much damage!");
  EXPECT_EQ(Text(lc->resultReasonText), "The damage ate the pay");
  EXPECT_EQ(Text(lc->totalText), "-" + Money::FormatC0(-lc->currentValue));
  EXPECT_FALSE(lc->nextButton->interactable);
  EXPECT_EQ(host::Prefs().GetString(ProgressKeys::Status(kLevel)), "") << "a job that lost money is not beaten";
  EXPECT_EQ(PlayerData::currentRank, rank);
  EXPECT_FALSE(host::Prefs().HasKey(ProgressKeys::CurrentRank()));
  EXPECT_FALSE(host::Prefs().HasKey(ProgressKeys::Ranked(lc->levelData->realName)))
      << "the level can still raise the rank once it is won";
}

}  // namespace
