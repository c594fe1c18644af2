// The win and lose sequences on the result panel: pay, count-ups, rows, stored progress, and the
// badge flags and data events composed from the stored progress afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "game/menu/ZPOOpportunitiesBoxController.h"
#include "kit/EventManagerBase.h"
#include "kit/net/EventTransport.h"
#include "game/GameState.h"
#include "tests/game/LevelFixture.h"

namespace {

using leveltest::LevelTest;

// Turns literals into strings so that a whole recorded sequence can be compared by content with
// one EXPECT_EQ.
std::vector<std::string> Seq(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }

// Every value a count shows, in order, from the first after the panel's set-up to the final one.
std::vector<std::string> Without(std::vector<std::string> v, const std::string& drop) {
  // Drops every entry equal to the given text, wherever it stands. The tests pass "" to lose the
  // blank label recorded before a count begins.
  v.erase(std::remove(v.begin(), v.end(), drop), v.end());
  return v;
}

// A count goes up by ten while more than ten is left, then by one: at 40 there are 16 to go, so
// $50 follows; at 50 only 6 are left, so $51 follows.
const std::vector<std::string> kPayOf56 = Seq({"$0", "$10", "$20", "$30", "$40", "$50", "$51", "$52", "$53", "$54",
                                               "$55", "$56"});

class WinTest : public LevelTest {
 protected:
  // Completes the level through the developer key, so the real win path runs within one frame. The
  // assertion is fatal only to this helper: if it fails, the calling test still goes on.
  void Win() {
    SetDeveloperMode(true);
    rt().input().QueueKeyDown(host::Key::W);  // pressed and released within the frame
    rt().input().QueueKeyUp(host::Key::W);
    Tick();
    ASSERT_FALSE(lc->running);
  }
};

TEST_F(WinTest, ACleanUntimedJobPaysItsHoursAndStoresEveryGoal) {
  host::Prefs().SetInt(ProgressKeys::TotalEarnings(), 100);
  StartLevel("Untimed", "Level1");
  Win();
  EXPECT_EQ(title->text, "Great!");
  EXPECT_EQ(hours->text, "4.5");
  // The win panel shows the wage in whole dollars, but the pay is worked out from 12.5; 4.5 × 13
  // would give 58.
  EXPECT_EQ(wages->text, "$13");
  EXPECT_EQ(lc->levelValue, 56);  // 4.5 × 12.5 = 56.25, truncated
  EXPECT_TRUE(blocker->raycastTarget);
  EXPECT_FALSE(next->interactable);
  // Stored at once: the status, the next level and the earnings.
  EXPECT_EQ(Stored("p1Level1-Status"), "beaten");
  // The 100 stored before the level plus the pay of 56.
  EXPECT_EQ(host::Prefs().GetInt("p1TotalEarnings"), 156);
  EXPECT_EQ(GlobalData::nextMap(), "Level2");

  // The panel comes in after two seconds.
  Tick(115);
  // 115 frames are about 1.92 s, just short of the delay; the ten after them pass it.
  EXPECT_FALSE(winPanelTween->enabled());
  EXPECT_FALSE(blockerTween->enabled());
  Tick(10);
  EXPECT_TRUE(winPanelTween->enabled());
  EXPECT_TRUE(blockerTween->enabled());

  const std::vector<std::string> shownPay = Without(Record(earnings, [&] { return earnings->text == "$56"; }), "");
  EXPECT_EQ(shownPay, kPayOf56);

  // Recording starts only once the pay has reached $56, so finding the whole count from +$0 shows
  // that the total waits for the pay.
  const std::vector<std::string> shownTotal =
      Without(Record(total, [&] { return total->text == "+$56"; }), "");
  EXPECT_EQ(shownTotal, Seq({"+$0", "+$10", "+$20", "+$30", "+$40", "+$50", "+$51", "+$52", "+$53", "+$54", "+$55",
                             "+$56"}));
  EXPECT_EQ(total->color, host::Color(0.0f, 1.0f, 0.0f, 1.0f));
  EXPECT_EQ(damage->text, "-$0");
  EXPECT_EQ(damageCheck->sprite, checkSprite);
  EXPECT_EQ(timeCheck->sprite, plainCheck);  // untimed: no bonus row tick
  EXPECT_EQ(timeCheck->transform().localScale(), host::Vec3(1.0f));
  EXPECT_EQ(timeBonus->text, "+$0");
  EXPECT_EQ(goodJob->sprite, greatSprite);
  EXPECT_EQ(Stored("p1Level1-Damage"), "complete");
  EXPECT_EQ(Stored("p1Level1-Time"), "complete");  // from loading
  // Mastery needs both the damage goal and the time goal. An untimed level has its time goal from
  // loading, so a clean job is enough here.
  EXPECT_EQ(Stored("p1Level1-Mastered"), "complete");
  Tick(20);
  EXPECT_TRUE(next->interactable);
}

TEST_F(WinTest, ADamagedJobThatStillEndsPositiveAddsItsBalanceToTheEarnings) {
  host::Prefs().SetInt(ProgressKeys::TotalEarnings(), 100);
  StartLevel("Untimed", "Level1");
  // Damage has to be done while the level runs, before Win() ends it. 20 is less than the pay of
  // 56, so the job still counts as won.
  lc->HitScenery(Make("Shed"), 20);
  Win();
  EXPECT_EQ(title->text, "Great!");
  EXPECT_EQ(host::Prefs().GetInt("p1TotalEarnings"), 136);  // 56 - 20
  EXPECT_EQ(Stored("p1Level1-Status"), "beaten");
  ASSERT_TRUE(TickUntil([&] { return next->interactable; }));
  EXPECT_EQ(total->text, "+$36");
  // The level counts as beaten, but any damage costs it the damage goal and with that the mastery.
  EXPECT_FALSE(host::Prefs().HasKey("p1Level1-Damage"));
  EXPECT_FALSE(host::Prefs().HasKey("p1Level1-Mastered"));
}

TEST_F(WinTest, TooMuchDamageCountsTheBalanceDownInRedAndStoresNothing) {
  StartLevel("Untimed", "Level1");
  // 70 is more than the pay: 56 - 70 = -14, so the level is finished but not won.
  lc->HitScenery(Make("Shed"), 70);
  Win();
  EXPECT_EQ(title->text, "Too much damage!");
  EXPECT_EQ(reason->text, "The damage ate the pay");
  const std::vector<std::string> shownDamage = Without(Record(damage, [&] { return damage->text == "-$70"; }), "");
  // The same stepping as the pay: at 60 exactly ten are left, which is not more than ten, so the
  // count goes on by ones.
  EXPECT_EQ(shownDamage, Seq({"-$0", "-$10", "-$20", "-$30", "-$40", "-$50", "-$60", "-$61", "-$62", "-$63", "-$64",
                              "-$65", "-$66", "-$67", "-$68", "-$69", "-$70"}));
  const std::vector<std::string> shownTotal = Without(Record(total, [&] { return total->text == "-$14"; }), "");
  // A negative balance is counted by its size with the minus sign in front, so it starts at -$0
  // and needs a single step of ten.
  EXPECT_EQ(shownTotal, Seq({"-$0", "-$10", "-$11", "-$12", "-$13", "-$14"}));
  EXPECT_EQ(total->color, host::Color(1.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(damageCheck->sprite, plainCheck);  // shown full size, no tick
  EXPECT_EQ(damageCheck->transform().localScale(), host::Vec3(1.0f));
  EXPECT_EQ(goodJob->sprite, badSprite);
  Tick(30);
  EXPECT_FALSE(next->interactable);
  EXPECT_FALSE(host::Prefs().HasKey("p1Level1-Status"));
  // No earnings were stored beforehand, so a missing key proves that nothing was written, not even
  // an unchanged sum.
  EXPECT_FALSE(host::Prefs().HasKey("p1TotalEarnings"));
  EXPECT_FALSE(host::Prefs().HasKey("p1Level1-Damage"));
  EXPECT_FALSE(host::Prefs().HasKey("p1Level1-Mastered"));
}

class TimedWinTest : public WinTest {
 protected:
  // Starts the clock directly instead of waiting for the countdown, then wins about half a second
  // in, well inside the bonus window. A damageCost of 0 leaves the job clean.
  void SetUpTimed(int damageCost) {
    StartLevel("Timed", "Level2");
    ASSERT_TRUE(lc->levelData->timed);
    timer->StartTime();  // the countdown's end
    Tick(30);            // half a second of the ten
    if (damageCost > 0) lc->HitScenery(Make("Post"), damageCost);
    Win();
  }
};

TEST_F(TimedWinTest, FinishingInsideTheBonusWindowPaysTheBonusOnThePanelOnly) {
  SetUpTimed(0);
  ASSERT_TRUE(TickUntil([&] { return total->text == "+$106"; }));
  EXPECT_EQ(timeCheck->sprite, checkSprite);
  EXPECT_EQ(timeBonus->text, "+$50");
  EXPECT_EQ(lc->currentValue, 106);
  // The stored earnings get the pay of 56 without the bonus; only the panel's balance reaches 56 +
  // 50 = 106.
  EXPECT_EQ(host::Prefs().GetInt("p1TotalEarnings"), 56);
  EXPECT_EQ(Stored("p1Level2-Time"), "complete");
  EXPECT_EQ(Stored("p1Level2-Mastered"), "complete");
  EXPECT_EQ(Stored("p1Level2-Status"), "beaten");
}

TEST_F(TimedWinTest, ACleanJobFinishedOutsideTheBonusWindowIsNotMastered) {
  StartLevel("Timed", "Level2");
  timer->StartTime();
  Tick(30);
  // Puts the clock just below the cutoff by hand. The frame that Win() ticks can only take it
  // further down, so the finish is surely outside the window.
  timer->remainingGameTime = timer->bonusTimeCutoff - 0.05f;
  Win();
  ASSERT_TRUE(TickUntil([&] { return next->interactable; }));
  EXPECT_EQ(timeBonus->text, "+$0");
  EXPECT_EQ(Stored("p1Level2-Status"), "beaten");
  EXPECT_EQ(Stored("p1Level2-Damage"), "complete");
  EXPECT_FALSE(host::Prefs().HasKey("p1Level2-Time"));
  EXPECT_FALSE(host::Prefs().HasKey("p1Level2-Mastered")) << "a timed level is mastered only inside its window";
}

TEST_F(TimedWinTest, FinishingWithExactlyTheCutoffLeftEarnsTheBonus) {
  StartLevel("Timed", "Level2");
  timer->StartTime();
  Tick(30);
  // The clock must stand still here: the frame ticked by Win() would otherwise take it below the
  // cutoff. With exactly the cutoff left the bonus is paid, so the limit itself belongs to the
  // window.
  timer->PauseTimeDontChangeScale();
  timer->remainingGameTime = timer->bonusTimeCutoff;
  Win();
  ASSERT_TRUE(TickUntil([&] { return next->interactable; }));
  EXPECT_EQ(timeBonus->text, "+$50");
  EXPECT_EQ(total->text, "+$106");
  EXPECT_EQ(Stored("p1Level2-Time"), "complete");
  EXPECT_EQ(Stored("p1Level2-Mastered"), "complete");
}

TEST_F(TimedWinTest, ABonusThatLiftsADamagedBalanceFreesNextButStoresNothing) {
  SetUpTimed(80);  // 56 - 80 = -24, +50 = 26
  // The title and the stored progress follow the balance before the bonus, -24. The bonus comes in
  // later on the panel, where the total of 26 turns green and frees Next.
  EXPECT_EQ(title->text, "Too much damage!");
  ASSERT_TRUE(TickUntil([&] { return total->text == "+$26"; }));
  EXPECT_EQ(total->color, host::Color(0.0f, 1.0f, 0.0f, 1.0f));
  Tick(20);
  EXPECT_TRUE(next->interactable);
  EXPECT_FALSE(host::Prefs().HasKey("p1Level2-Status"));
  EXPECT_FALSE(host::Prefs().HasKey("p1TotalEarnings"));
  // The time goal depends on the clock alone, so it is stored even though the level does not count
  // as beaten.
  EXPECT_EQ(Stored("p1Level2-Time"), "complete");
  EXPECT_FALSE(host::Prefs().HasKey("p1Level2-Mastered"));  // damaged
}

TEST_F(WinTest, TimeOutLosesWithTheDamageAsTheBalance) {
  StartLevel("Timed", "Level2");
  lc->HitScenery(Make("Post"), 30);
  timer->StartTime();
  // 800 frames are about 13 s, enough for the ten-second clock to run out.
  ASSERT_TRUE(TickUntil([&] { return !lc->running; }, 800));
  EXPECT_LE(timer->remainingGameTime, 0.0f);
  EXPECT_EQ(title->text, "You Lost!");
  EXPECT_EQ(reason->text, "The clock ran out");
  EXPECT_EQ(hours->text, "4.5");
  EXPECT_EQ(wages->text, "$12.50");
  // A lost level pays nothing, and its texts are set at once instead of being counted up. The
  // balance is therefore the damage alone: 0 - 30.
  EXPECT_EQ(earnings->text, "0");
  EXPECT_EQ(damage->text, "$30");
  EXPECT_EQ(total->text, "-$30");
  EXPECT_EQ(total->color, host::Color(1.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_TRUE(blocker->raycastTarget);
  Tick(85);  // 1.42 s
  EXPECT_FALSE(winPanelTween->enabled());
  // 95 frames are about 1.58 s: after a loss the panel comes in sooner than the two seconds a win
  // takes.
  Tick(10);
  EXPECT_TRUE(winPanelTween->enabled());
  EXPECT_TRUE(blockerTween->enabled());
  EXPECT_FALSE(next->interactable);
  EXPECT_FALSE(host::Prefs().HasKey("p1Level2-Status"));
  EXPECT_FALSE(host::Prefs().HasKey("p1Level2-Time"));
  EXPECT_FALSE(host::Prefs().HasKey("p1TotalEarnings"));
}

TEST_F(WinTest, ALevelLostWithoutDamageShowsPlusZeroInRed) {
  StartLevel("Timed", "Level2");
  // Losing a load ends the level within the call, so the panel texts can be read without a tick.
  lc->LostGrabbable();
  EXPECT_EQ(reason->text, "A load left the site");
  EXPECT_EQ(total->text, "+$0");
  // The colour follows the result here and not the sign: a balance of zero gets a plus but stays
  // red because the level was lost.
  EXPECT_EQ(total->color, host::Color(1.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(WinTest, CompletingAsTheClockRunsOutWins) {
  StartLevel("Timed", "Level2");
  timer->StartTime();
  Tick(5);
  // The clock is out and the last zone completes in the same frame.
  timer->remainingGameTime = 0.0f;
  // The key press is queued before the tick, so that one frame sees both an expired clock and a
  // completed level; completion must win.
  SetDeveloperMode(true);
  rt().input().QueueKeyDown(host::Key::W);  // pressed and released within the frame
  rt().input().QueueKeyUp(host::Key::W);
  Tick();
  EXPECT_FALSE(lc->running);
  EXPECT_EQ(title->text, "Great!");
  // Five more seconds give a late time-out the chance to replace the title, which must not happen.
  Tick(300);
  EXPECT_EQ(title->text, "Great!");
  EXPECT_EQ(Stored("p1Level2-Status"), "beaten");
}

// ---- leaving the result panel ---------------------------------------------------------------

enum class Way { Menu, Replay, Next, OpportunitiesBox };

struct LeaveCase {
  const char* name;
  Way way;
  int damage;
  std::size_t batches;  // a won level: the badge batch and its three data events
};

// Damage of 70 exceeds the pay of 56, so those levels are not won and leaving them sends nothing.
// They have no Next row because Next stays locked after such a result.
const LeaveCase kLeaveCases[] = {
    // name                        way                    damage  batches
    {"menu", Way::Menu, 0, 4},
    {"replay", Way::Replay, 0, 4},
    {"next", Way::Next, 0, 4},
    {"opportunities box", Way::OpportunitiesBox, 0, 4},
    {"menu after too much damage", Way::Menu, 70, 0},
    {"replay after too much damage", Way::Replay, 70, 0},
};

class LeaveTest : public WinTest, public ::testing::WithParamInterface<LeaveCase> {
 protected:
  void Leave(Way way) {
    switch (way) {
      case Way::Menu: lc->MenuButton_OnClick(); break;
      case Way::Replay: lc->ReplayButton_OnClick(); break;
      case Way::Next: lc->NextButton_OnClick(); break;
      case Way::OpportunitiesBox:
        lc->NextButton_OnClick();  // the display name has a 5: the box comes up
        ASSERT_TRUE(box->showing());
        box->NextLevel();
        break;
    }
  }
  // Stays null until the test creates the box; Leave() reads it only for Way::OpportunitiesBox.
  ZPOOpportunitiesBoxController* box = nullptr;
};

TEST_P(LeaveTest, EveryWayOutOfAWonPanelSendsBadgesAndDataOnce) {
  const LeaveCase& c = GetParam();
  // Every other apprentice level is beaten: winning this one earns the bronze badge.
  for (const std::string& level : GlobalData::apprenticeLevels())
    if (level != "Level1") host::Prefs().SetString(ProgressKeys::Status(level), "beaten");
  // The installed transport is owned by the unique_ptr; the raw pointer is kept only to look at
  // the queued batches and must not be deleted here.
  auto* transport = new Tavrel::Net::QueueingTransport();
  Tavrel::Net::InstallEventTransport(std::unique_ptr<Tavrel::Net::IEventTransport>(transport));
  box = Make("OpportunitiesBox")->AddComponent<ZPOOpportunitiesBoxController>();
  box->levelController = lc;
  lc->zpoPopup = box;

  StartLevel("Untimed", "Level1");
  // levelData belongs to the started level, so the name can be changed only after StartLevel().
  // The progress keys still use Level1.
  if (c.way == Way::OpportunitiesBox) lc->levelData->levelName = "Apprentice Level 5";
  if (c.damage > 0) lc->HitScenery(Make("Shed"), c.damage);
  Win();
  Tick(600);  // the panel has counted up
  EXPECT_TRUE(transport->Batches().empty()) << "nothing is sent before the player leaves";

  Leave(c.way);
  ASSERT_EQ(transport->Batches().size(), c.batches);
  // The second round repeats the same exit and then tries the menu. The batch count must not grow,
  // whichever way was taken first.
  Leave(c.way);              // pressed again before the scene goes
  lc->MenuButton_OnClick();  // and another way out
  EXPECT_EQ(transport->Batches().size(), c.batches) << "once per level";
  const std::string bronze = ProgressKeys::Badge(ProgressKeys::kApprenticeBadgeTag);
  // GetInt gives 0 for a badge that was never stored, so this one check covers won and unwon
  // cases.
  EXPECT_EQ(host::Prefs().GetInt(bronze), c.batches > 0 ? 1 : 0);
  if (c.batches > 0) {
    EXPECT_EQ(transport->Batches()[0].kind, Tavrel::Net::EventBatchKind::Badge);
    EXPECT_NE(transport->Batches()[0].text.find("\"apprenticeLevelsCompleted\":true"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, LeaveTest, ::testing::ValuesIn(kLeaveCases),
                         [](const ::testing::TestParamInfo<LeaveCase>& param) {
                           std::string name = param.param.name;
                           // Test names may hold only letters, digits and underscores, so
                           // "opportunities box" becomes "opportunities_box". The cast matters
                           // because isalnum is undefined for negative char values.
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST_F(LevelTest, BadgesFollowTheStoredProgressOfEachGroup) {
  using Tavrel::Lumbrix::EventManagerBase;
  const auto& apprentice = GlobalData::apprenticeLevels();
  // Leaves the last apprentice level unbeaten. Writing i + 1 < size() avoids size() - 1, which
  // would wrap around on an empty list.
  for (std::size_t i = 0; i + 1 < apprentice.size(); ++i)
    host::Prefs().SetString(ProgressKeys::Status(apprentice[i]), "beaten");
  // Rank 3 and earnings of 1234 are distinct values, looked for again in the event texts below.
  host::Prefs().SetInt(ProgressKeys::CurrentRank(), 3);
  host::Prefs().SetInt(ProgressKeys::TotalEarnings(), 1234);
  const std::string bronze = ProgressKeys::Badge(ProgressKeys::kApprenticeBadgeTag);
  const std::string silver = ProgressKeys::Badge(ProgressKeys::kMasterBadgeTag);
  const std::string gold = ProgressKeys::Badge(ProgressKeys::kGameMasteredBadgeTag);

  auto* transport = new Tavrel::Net::QueueingTransport();
  Tavrel::Net::InstallEventTransport(std::unique_ptr<Tavrel::Net::IEventTransport>(transport));
  lc->SetBadgesAndData();
  EXPECT_EQ(host::Prefs().GetInt(bronze), 0);  // nine of ten
  EXPECT_EQ(host::Prefs().GetInt(silver), 0);
  EXPECT_EQ(host::Prefs().GetInt(gold), 0);
  // The badge batch, then the three data events in order.
  ASSERT_EQ(transport->Batches().size(), 4u);
  const auto& b = transport->Batches();
  EXPECT_NE(b[1].text.find("currentRankChange"), std::string::npos);
  // The search is for exact text, so the space after the colon counts.
  EXPECT_NE(b[1].text.find("\"currentRank\": 3"), std::string::npos);
  EXPECT_NE(b[2].text.find("totalEarningsChange"), std::string::npos);
  EXPECT_NE(b[2].text.find("\"totalEarningsIncrement\": 1234"), std::string::npos);
  EXPECT_NE(b[3].text.find("journeypersonLevelsCompletedChange"), std::string::npos);
  EXPECT_NE(b[3].text.find("\"journeypersonLevelsCompleted\": false"), std::string::npos);

  // The tenth apprentice level completes that group; the two loops after it complete the
  // journeyperson and master groups.
  host::Prefs().SetString(ProgressKeys::Status(apprentice.back()), "beaten");
  for (const auto& level : GlobalData::journeyPersonLevels()) host::Prefs().SetString(ProgressKeys::Status(level), "beaten");
  for (const auto& level : GlobalData::masterLevels()) host::Prefs().SetString(ProgressKeys::Status(level), "beaten");
  // Without clearing, the next call's batches would follow the first four and the indexes below
  // would read old events.
  transport->Clear();
  // Called directly, this sends a full set each time; the once-per-level limit seen in LeaveTest
  // applies to the ways out of the panel.
  lc->SetBadgesAndData();
  EXPECT_EQ(host::Prefs().GetInt(bronze), 1);
  EXPECT_EQ(host::Prefs().GetInt(silver), 1);
  EXPECT_EQ(host::Prefs().GetInt(gold), 0);  // beaten is not mastered
  ASSERT_EQ(transport->Batches().size(), 4u);
  EXPECT_NE(transport->Batches()[3].text.find("\"journeypersonLevelsCompleted\": true"), std::string::npos);

  // Gold looks at the mastered entries of all levels, which are stored apart from the beaten
  // status.
  for (const auto& level : GlobalData::allLevels()) host::Prefs().SetString(ProgressKeys::Mastered(level), "complete");
  lc->SetBadgesAndData();
  EXPECT_EQ(host::Prefs().GetInt(gold), 1);
}

}  // namespace
