/*
 * Decides from a snapshot of a level's end whether it was won, what it pays and which goals it
 * met, and words the result. DecideLevelOutcome prices the job at the player's rank, or at the
 * next one when the level raises it, and derives the rest from that balance. The text functions
 * read only the finished outcome or its enums. Nothing here keeps state, and money is clamped to
 * the 32-bit range instead of overflowing.
 */
#include "game/LevelOutcome.h"

#include <cmath>
#include <limits>

namespace {

constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
constexpr auto kMax = std::numeric_limits<std::int32_t>::max();

// Callers add or subtract in 64 bits, where two 32-bit values always fit, and clamp afterwards:
// 2147483647 plus 1 stays 2147483647.
std::int32_t Saturate(std::int64_t v) {
  if (v < kMin) return kMin;
  if (v > kMax) return kMax;
  return static_cast<std::int32_t>(v);
}

struct Priced {
  float wage = 0.0f;
  int pay = 0;
  int balance = 0;
};

Priced PriceAt(const LevelEndState& s, int rank) {
  Priced p;
  p.wage = WageOfRank(s.rankWages, rank);
  p.pay = JobPay(s.jobHours, p.wage);
  p.balance = SaturatingSub(p.pay, s.damageDone);
  return p;
}

}  // namespace

bool EarnsTimeBonus(bool timed, float remainingGameTime, float bonusTimeCutoff) {
  return timed && remainingGameTime >= bonusTimeCutoff;
}

// Cents are dropped toward zero, so 7.5 hours at 15.5 pay 116. NaN is caught first because it
// would fail both range checks and reach the cast, which is undefined for it.
std::int32_t JobPay(float hours, float wage) {
  const double pay = std::trunc(static_cast<double>(hours) * static_cast<double>(wage));
  if (std::isnan(pay)) return 0;
  if (pay <= static_cast<double>(kMin)) return kMin;
  if (pay >= static_cast<double>(kMax)) return kMax;
  return static_cast<std::int32_t>(pay);
}

std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
  return Saturate(static_cast<std::int64_t>(a) + b);
}

std::int32_t SaturatingSub(std::int32_t a, std::int32_t b) {
  return Saturate(static_cast<std::int64_t>(a) - b);
}

float WageOfRank(const std::array<float, PlayerData::kRanks>& rankWages, int rank) {
  if (rank < 0 || rank >= PlayerData::kRanks) return 0.0f;
  return rankWages[static_cast<std::size_t>(rank)];
}

LevelOutcome DecideLevelOutcome(const LevelEndState& s) {
  LevelOutcome o;
  o.damage = s.damageDone;
  o.rankBefore = s.rank;
  o.rankAfter = s.rank;
  o.timeLeft = s.remainingGameTime;

  if (s.end != LevelEnd::AllZonesComplete) {
    // Nothing is paid; the panel shows the rank's wage and the damage as the balance.
    o.result = LevelResult::Lost;
    o.reason = s.end == LevelEnd::ClockRanOut ? LevelEndReason::TimeOut : LevelEndReason::LoadLost;
    o.wage = WageOfRank(s.rankWages, s.rank);
    o.balance = SaturatingSub(0, s.damageDone);
    o.panelBalance = o.balance;
    return o;
  }

  o.delivered = true;
  Priced priced = PriceAt(s, s.rank);
  if (s.rankUpOnCompletion && !s.alreadyRanked) {
    // The top rank stays the top rank, yet the level still counts as having raised it.
    const int next = s.rank < PlayerData::kTopRank ? s.rank + 1 : s.rank;
    // The raise is granted only if the job leaves at least a dollar at the new wage, and it can
    // turn a loss into a win: 10 hours with damage of 120 leave -20 at a wage of 10 but 30 at 15.
    const Priced atNext = PriceAt(s, next);
    if (atNext.balance >= 1) {
      o.ranksUp = true;
      o.rankAfter = next;
      priced = atNext;
    }
  }
  o.wage = priced.wage;
  o.pay = priced.pay;
  o.balance = priced.balance;
  o.result = o.balance >= 1 ? LevelResult::Won : LevelResult::Lost;
  o.reason = o.won() ? LevelEndReason::Delivered : LevelEndReason::DamageAtePay;

  o.timeBonusEarned = EarnsTimeBonus(s.timed, s.remainingGameTime, s.bonusTimeCutoff);
  o.timeBonus = o.timeBonusEarned ? s.timeBonusValue : 0;
  // The bonus counts on the panel only, after the result is settled: a balance of -20 with a bonus
  // of 50 shows 30 and is still lost.
  o.panelBalance = SaturatingAdd(o.balance, o.timeBonus);
  o.noDamageGoal = !s.causedDamage;
  o.timeGoal = o.timeBonusEarned;
  o.mastered = o.noDamageGoal && (!s.timed || o.timeBonusEarned);
  return o;
}

std::string_view ResultTitle(const LevelOutcome& o) {
  if (o.won()) return "Great!";
  if (o.reason == LevelEndReason::DamageAtePay) return "Too much damage!";
  return "You Lost!";
}

std::string_view ResultReason(const LevelOutcome& o) {
  switch (o.reason) {
    case LevelEndReason::Delivered: return "";
    case LevelEndReason::DamageAtePay: return "The damage ate the pay";
    case LevelEndReason::TimeOut: return "The clock ran out";
    case LevelEndReason::LoadLost: return "A load left the site";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

std::string_view ToString(LevelResult result) { return result == LevelResult::Won ? "won" : "lost"; }

std::string_view ToString(LevelEndReason reason) {
  switch (reason) {
    case LevelEndReason::Delivered: return "delivered";
    case LevelEndReason::DamageAtePay: return "damage ate the pay";
    case LevelEndReason::TimeOut: return "time out";
    case LevelEndReason::LoadLost: return "load lost";
  }
  return "";
}
