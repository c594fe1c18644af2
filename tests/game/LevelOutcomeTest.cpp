// The level outcome decided once when a level ends: won or lost and why, the pay at the rank's
// wage, the balance, the time bonus, the goals and the change of rank.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/LevelOutcome.h"

namespace {

// Sized by kRanks, so a surplus wage would not compile, but a missing one would silently become 0
// and make that rank earn nothing.
constexpr std::array<float, PlayerData::kRanks> kWages{12.5f, 15.0f, 17.25f, 20.0f, 25.0f, 30.0f};

// A 4.5-hour job at rank 0, delivered clean.
LevelEndState Job() {
  // The base for the cases: 4.5 hours × 12.5 is 56.25, paid as 56. The bonus of 50 and the cutoff
  // of 6 are filled in but do nothing until a case sets timed, as the clean untimed case shows.
  LevelEndState s;
  s.jobHours = 4.5f;
  s.rankWages = kWages;
  s.timeBonusValue = 50;
  s.bonusTimeCutoff = 6.0f;
  return s;
}

// One row of the table: the state at the end and the outcome expected from it. Balance is pay less
// damage, and panelBalance adds an earned time bonus to it, so the two differ just when the bonus
// is earned.
struct OutcomeCase {
  const char* name;
  LevelEndState state;
  LevelResult result;
  LevelEndReason reason;
  int pay, balance, panelBalance, rankAfter;
  bool ranksUp, timeBonus, mastered;
};

// The state is taken by value, so a change touches a copy and not the caller's job. The change is
// a plain function pointer, so the lambdas passed in cannot capture anything.
LevelEndState With(LevelEndState s, void (*change)(LevelEndState&)) {
  change(s);
  return s;
}

const OutcomeCase kOutcomes[] = {
    // name, state; result, reason, pay, balance, panel balance, rank after, ranks up, time bonus, mastered
    {"clean untimed", Job(), LevelResult::Won, LevelEndReason::Delivered, 56, 56, 56, 0, false, false, true},
    {"damaged but positive",
     With(Job(), [](LevelEndState& s) { s.damageDone = 20; s.causedDamage = true; }),
     LevelResult::Won, LevelEndReason::Delivered, 56, 36, 36, 0, false, false, false},
    {"damage ate the pay",
     With(Job(), [](LevelEndState& s) { s.damageDone = 56; s.causedDamage = true; }),
     LevelResult::Lost, LevelEndReason::DamageAtePay, 56, 0, 0, 0, false, false, false},
    {"timed, exactly at the cutoff",
     With(Job(), [](LevelEndState& s) { s.timed = true; s.remainingGameTime = 6.0f; }),
     LevelResult::Won, LevelEndReason::Delivered, 56, 56, 106, 0, false, true, true},
    {"timed, just outside the window: clean but not mastered",
     With(Job(), [](LevelEndState& s) { s.timed = true; s.remainingGameTime = 5.99f; }),
     LevelResult::Won, LevelEndReason::Delivered, 56, 56, 56, 0, false, false, false},
    {"a bonus lifts a damaged balance on the panel only",
     With(Job(), [](LevelEndState& s) { s.timed = true; s.remainingGameTime = 9.0f; s.damageDone = 80; s.causedDamage = true; }),
     LevelResult::Lost, LevelEndReason::DamageAtePay, 56, -24, 26, 0, false, true, false},
    {"ranks up and is paid at the new rank",
     With(Job(), [](LevelEndState& s) { s.rankUpOnCompletion = true; }),
     LevelResult::Won, LevelEndReason::Delivered, 67, 67, 67, 1, true, false, true},
    {"a level that ranked before pays the rank's own wage",
     With(Job(), [](LevelEndState& s) { s.rankUpOnCompletion = true; s.alreadyRanked = true; }),
     LevelResult::Won, LevelEndReason::Delivered, 56, 56, 56, 0, false, false, true},
    {"a job lost to damage keeps the rank",
     With(Job(), [](LevelEndState& s) { s.rankUpOnCompletion = true; s.damageDone = 500; s.causedDamage = true; }),
     LevelResult::Lost, LevelEndReason::DamageAtePay, 56, -444, -444, 0, false, false, false},
    {"the top rank stays the top rank, yet ranks up",
     With(Job(), [](LevelEndState& s) { s.rank = 5; s.rankUpOnCompletion = true; }),
     LevelResult::Won, LevelEndReason::Delivered, 135, 135, 135, 5, true, false, true},
    {"time out",
     With(Job(), [](LevelEndState& s) { s.end = LevelEnd::ClockRanOut; s.timed = true; s.damageDone = 30; s.causedDamage = true; }),
     LevelResult::Lost, LevelEndReason::TimeOut, 0, -30, -30, 0, false, false, false},
    {"a load left the site, even a rank-up level",
     With(Job(), [](LevelEndState& s) { s.end = LevelEnd::LoadLeftTheSite; s.rankUpOnCompletion = true; }),
     LevelResult::Lost, LevelEndReason::LoadLost, 0, 0, 0, 0, false, false, false},
};

// Besides the table's columns, the loop checks that the starting rank and the damage are carried
// unchanged into the outcome. The trace names the row, since a failure would otherwise show just
// the shared line.
TEST(LevelOutcomeTest, EachWayALevelEnds) {
  for (const OutcomeCase& c : kOutcomes) {
    SCOPED_TRACE(c.name);
    const LevelOutcome o = DecideLevelOutcome(c.state);
    EXPECT_EQ(o.result, c.result);
    EXPECT_EQ(o.reason, c.reason);
    EXPECT_EQ(o.pay, c.pay);
    EXPECT_EQ(o.balance, c.balance);
    EXPECT_EQ(o.panelBalance, c.panelBalance);
    EXPECT_EQ(o.rankAfter, c.rankAfter);
    EXPECT_EQ(o.ranksUp, c.ranksUp);
    EXPECT_EQ(o.timeBonusEarned, c.timeBonus);
    EXPECT_EQ(o.mastered, c.mastered);
    EXPECT_EQ(o.rankBefore, c.state.rank);
    EXPECT_EQ(o.damage, c.state.damageDone);
  }
}

// A won job has an empty reason. The two losses that are not about damage share one title, so the
// reason is what tells them apart.
TEST(LevelOutcomeTest, TheTitleAndTheReasonSayHowItEnded) {
  struct Case {
    LevelEndState state;
    const char* title;
    const char* reason;
  };
  // The damage case sets damageDone but not causedDamage: 56 - 100 is -44, and that balance alone
  // makes the job lost. The clock case likewise does not set timed, so the end value decides the
  // reason.
  const Case cases[] = {
      {Job(), "Great!", ""},
      {With(Job(), [](LevelEndState& s) { s.damageDone = 100; }), "Too much damage!", "The damage ate the pay"},
      {With(Job(), [](LevelEndState& s) { s.end = LevelEnd::ClockRanOut; }), "You Lost!", "The clock ran out"},
      {With(Job(), [](LevelEndState& s) { s.end = LevelEnd::LoadLeftTheSite; }), "You Lost!", "A load left the site"},
  };
  for (const Case& c : cases) {
    const LevelOutcome o = DecideLevelOutcome(c.state);
    EXPECT_EQ(ResultTitle(o), c.title);
    EXPECT_EQ(ResultReason(o), c.reason);
  }
}

// Converting a float that does not fit into an int is undefined behaviour in C++, so JobPay has to
// limit the value first. Too large or infinite gives the maximum, too small the minimum, and
// not-a-number gives 0.
TEST(LevelOutcomeTest, PayAndBalanceSaturateInsteadOfOverflowing) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  EXPECT_EQ(JobPay(4.5f, 12.5f), 56);
  // -56.25 becomes -56; rounding down would give -57.
  EXPECT_EQ(JobPay(-4.5f, 12.5f), -56) << "truncated toward zero";
  EXPECT_EQ(JobPay(1e30f, 1e9f), kMax);
  EXPECT_EQ(JobPay(-1e30f, 1e9f), kMin);
  EXPECT_EQ(JobPay(std::numeric_limits<float>::infinity(), 12.5f), kMax);
  EXPECT_EQ(JobPay(std::nanf(""), 12.5f), 0);

  // The pay is already at the maximum, so adding a bonus of the same size would overflow. The
  // panel balance has to stay at the maximum, and the job still counts as won.
  LevelEndState huge = Job();
  huge.jobHours = 1e30f;
  huge.timeBonusValue = kMax;
  huge.timed = true;
  huge.remainingGameTime = 100.0f;
  const LevelOutcome rich = DecideLevelOutcome(huge);
  EXPECT_EQ(rich.pay, kMax);
  EXPECT_EQ(rich.panelBalance, kMax);
  EXPECT_TRUE(rich.won());

  // When the clock runs out the pay is 0, so the balance is 0 - kMax. That is one above the lowest
  // int and needs no limiting.
  LevelEndState wrecked = Job();
  wrecked.damageDone = kMax;
  wrecked.end = LevelEnd::ClockRanOut;
  EXPECT_EQ(DecideLevelOutcome(wrecked).balance, -kMax);
  // Now the job is paid, and the hugely negative hours push the pay down to kMin. Subtracting kMax
  // from that would wrap around, so the balance must stop at kMin.
  wrecked.end = LevelEnd::AllZonesComplete;
  wrecked.jobHours = -1e30f;
  EXPECT_EQ(DecideLevelOutcome(wrecked).balance, kMin);
}

TEST(LevelOutcomeTest, ARankOutsideTheTablePaysNothing) {
  // The two ranks are the nearest ones outside the valid range 0 to kRanks - 1, where reading the
  // wage table would run out of bounds. The wage is 0 instead, so the balance is 0, which counts
  // as lost with DamageAtePay even though there was no damage.
  for (int rank : {-1, PlayerData::kRanks}) {
    LevelEndState s = Job();
    s.rank = rank;
    const LevelOutcome o = DecideLevelOutcome(s);
    EXPECT_EQ(o.wage, 0.0f);
    EXPECT_EQ(o.pay, 0);
    EXPECT_EQ(o.reason, LevelEndReason::DamageAtePay) << "nothing was earned";
  }
}

}  // namespace
