#pragma once
// LevelOutcome: what a finished level comes to, decided once, from the level's state as it ends:
// won or lost and why, the pay, the damage, the balance, the time bonus, the goals met and the
// change of rank. It is a pure function of its inputs (no store, no scene): the level controller
// fills the inputs when the level ends, the progress recorder stores what the outcome says, the
// result panel animates it, and the headless report, the autoplay run and the autopilot read it.
//
// Money is whole dollars in 32-bit integers; wages are dollars an hour. The pay is the job's hours
// at the wage, truncated toward zero; every sum saturates at the 32-bit limits instead of
// overflowing.
//
// The rank rises only for a won job: a level that raises the rank on completion pays the wage of
// the rank it leads to, and ranks up only when that pay leaves a balance of at least $1 after the
// damage; a job whose damage eats the pay keeps the rank and is paid at the rank's own wage.

#include <array>
#include <cstdint>
#include <string_view>

#include "game/PlayerData.h"

enum class LevelResult { Won, Lost };

// How the level ended.
enum class LevelEndReason {
  Delivered,     // every zone complete, and the balance is at least $1
  DamageAtePay,  // every zone complete, but the damage left less than $1 of the pay
  TimeOut,       // the clock of a timed level ran out
  LoadLost,      // a load left the level's bounds
};

// What ended the level, as the level controller sees it in that frame.
enum class LevelEnd { AllZonesComplete, ClockRanOut, LoadLeftTheSite };

// The level's state when it ends.
struct LevelEndState {
  LevelEnd end = LevelEnd::AllZonesComplete;
  float jobHours = 0.0f;
  std::array<float, PlayerData::kRanks> rankWages{};  // dollars an hour, by rank
  int rank = 0;                                // the player's rank as the level ends
  bool rankUpOnCompletion = false;             // the level raises the rank when completed
  bool alreadyRanked = false;                  // ... but it has raised the rank once before
  int damageDone = 0;
  bool causedDamage = false;
  bool timed = false;
  float remainingGameTime = 0.0f;  // seconds
  float bonusTimeCutoff = 0.0f;    // seconds left at or above which the time bonus is earned
  int timeBonusValue = 0;          // dollars paid for finishing within the bonus window
};

struct LevelOutcome {
  LevelResult result = LevelResult::Lost;
  LevelEndReason reason = LevelEndReason::TimeOut;
  float wage = 0.0f;      // the hourly wage the job is priced at
  int pay = 0;            // the job's hours at that wage; 0 for a level lost to time or a load
  int damage = 0;         // the damage booked by the end
  int balance = 0;        // pay − damage: what the stored total earnings grow by when won
  bool timeBonusEarned = false;
  int timeBonus = 0;      // paid on the panel when earned; never added to the stored earnings
  int panelBalance = 0;   // balance + timeBonus: the panel's final figure
  float timeLeft = 0.0f;  // seconds on the clock at the end (untimed levels: the clock's value)
  bool delivered = false;     // every zone complete (won or damage ate the pay)
  bool noDamageGoal = false;  // delivered without any damage
  bool timeGoal = false;      // delivered within the bonus window of a timed level
  bool mastered = false;      // delivered without damage and, when timed, within the window
  int rankBefore = 0;
  int rankAfter = 0;
  bool ranksUp = false;       // the level raises the rank now (the rank-up panel is shown)

  bool won() const { return result == LevelResult::Won; }
};

// The time bonus rule: a timed level finished with at least the cutoff's seconds left.
bool EarnsTimeBonus(bool timed, float remainingGameTime, float bonusTimeCutoff);

// hours × wage truncated toward zero, saturated to the 32-bit range (not a number: 0).
std::int32_t JobPay(float hours, float wage);

// a + b and a − b saturated to the 32-bit range.
std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b);
std::int32_t SaturatingSub(std::int32_t a, std::int32_t b);

// The wage of `rank` in the table; 0 for a rank outside it.
float WageOfRank(const std::array<float, PlayerData::kRanks>& rankWages, int rank);

LevelOutcome DecideLevelOutcome(const LevelEndState& state);

// The result panel's title: "Great!", "Too much damage!" or "You Lost!".
std::string_view ResultTitle(const LevelOutcome& outcome);
// Why the job was not won, for the line under the title; empty for a won job.
std::string_view ResultReason(const LevelOutcome& outcome);
// "won" or "lost", and the reason's word, for reports.
std::string_view ToString(LevelResult result);
std::string_view ToString(LevelEndReason reason);
