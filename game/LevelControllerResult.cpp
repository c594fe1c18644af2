// LevelController: the win and lose sequences on the result panel, and the badge flags and
// platform data events composed from the stored progress.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Graphic.h"
#include "game/GlobalData.h"
#include "game/LevelController.h"
#include "game/Money.h"
#include "game/PlayerData.h"
#include "game/ProgressKeys.h"
#include "kit/EventManagerBase.h"
#include "kit/Extensions.h"

namespace {

// Short enough that the counts look continuous; the number of steps, set by CountStep, decides how
// long a count lasts.
constexpr float kCountWait = 0.016f;  // seconds between two steps of a count

const host::Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
const host::Color kRed{1.0f, 0.0f, 0.0f, 1.0f};

// The step of a count toward target: large while far off, down to 1 for the last dollars.
int CountStep(int target, int counter) {
  // The distance between two ints can exceed the int range, so it is taken in 64 bits; dropping
  // the sign lets one rule serve counts in both directions. From 0 toward 1250 the counter goes to
  // 1000, 1100, 1200, then by tens to 1240 and by ones to the end. The strict comparisons keep a
  // step from passing the target, so a count lands exactly on it.
  const std::int64_t d = std::llabs(static_cast<std::int64_t>(target) - counter);
  if (d > 1000) return 1000;
  if (d > 100) return 100;
  if (d > 10) return 10;
  return 1;
}

// |v| formatted "C0" (INT_MIN, which has no int absolute value, reads as INT_MAX).
std::string AbsC0(int v) { return Money::FormatC0(v == INT_MIN ? INT_MAX : std::abs(v)); }

// An unbound label is skipped, so a panel with a text left out still runs through its whole
// sequence.
void SetText(const host::Ref<host::Text>& t, const std::string& s) {
  if (t) t->text = s;
}
// Tolerates an unbound tween as SetText does an unbound label; the control sticks' tween is the
// one that the win and lose routines play with forward false.
template <class T>
void Play(const host::Ref<T>& tween, bool forward = true) {
  if (tween) tween->Play(forward);
}
void SetScaleOne(const host::Ref<host::Image>& image) {
  if (image) image->transform().SetLocalScale(host::Vec3(1.0f, 1.0f, 1.0f));
}
void Tick(const host::Ref<host::Image>& image, const host::Sprite& sprite) {
  if (image) image->sprite = sprite;
}
// The rank is an index into the wage table, so it is checked before use. A rank outside the table
// earns 0, which leaves the win routine with no pay and sends it down its "Too much damage!"
// branch.
float RankWage() {
  const int r = PlayerData::currentRank;
  if (r < 0 || r >= PlayerData::kRanks) {
    host::log::Error("Rank {} is outside the rank table; the wage counts as 0", r);
    return 0.0f;
  }
  return PlayerData::rankWages[static_cast<std::size_t>(r)];
}

}  // namespace

// Status and total earnings are stored before the first wait, while the damage, time and mastered
// flags are written as their rows play and so depend on the routine getting that far. The waits
// also set the order on screen: earnings, no-damage row, time bonus, picture, damage, balance.
host::Routine LevelController::WinLevel() {
  // Copies: the routine outlives this frame, and the store is looked up afresh at each write.
  const std::string level = GlobalData::currentLevel();
  const std::string luid = Tavrel::Lumbrix::CurrentLudrin::luid;

  // ---- set-up ----
  if (nextButton) nextButton->interactable = false;
  running = false;
  Play(controlSticksCanvasALpha, false);
  SetText(earningsText, "");
  SetText(damageText, "");
  SetText(totalText, "");
  SetText(wagesText, "");
  SetText(hoursText, levelData ? fmt::format("{}", levelData->jobHours) : std::string());
  // The picture follows the causedDamage flag, not the balance: a level that still pays well after
  // one hit shows badSprite.
  if (goodJobImage) goodJobImage->sprite = causedDamage ? badSprite : greatSprite;

  const float wage = RankWage();
  levelValue = static_cast<int>(levelHours * wage);  // truncated toward zero
  // Starts afresh from the pay, replacing the balance BookDamage has been lowering during play, so
  // no hit is counted twice. With 7.5 hours at 15.5 the pay is 116, and damage of 40 leaves 76.
  currentValue = levelValue - damageDone;
  SetText(wagesText, Money::FormatC0(wage));

  // At least one whole dollar must remain: pay of 116 with damage of 116 leaves 0, and then
  // neither the status nor the earnings are stored.
  if (currentValue < 1) {
    SetText(winPanelTitle, "Too much damage!");
  } else {
    host::Prefs().SetString(ProgressKeys::Status(level), "beaten");
    GlobalData::SetNextLevel();
    SetText(winPanelTitle, "Great!");
    host::Prefs().AddInt(ProgressKeys::TotalEarnings(), currentValue);
  }
  // Switched on ahead of the wait, so the blocker already catches clicks while it has yet to fade
  // in.
  if (blockerTween)
    if (auto* image = blockerTween->gameObject().GetComponent<host::Graphic>()) image->raycastTarget = true;

  // ---- panel in ----
  if (!PlayerData::rankedUp) co_yield host::WaitForSeconds(2.0f);
  Play(blockerTween);
  Play(winPanelTween);
  co_yield host::WaitForSeconds(0.25f);

  // ---- earnings ----
  for (int jobValueCountup = 0; jobValueCountup < levelValue;) {
    SetText(earningsText, Money::FormatC0(jobValueCountup));
    jobValueCountup += CountStep(levelValue, jobValueCountup);
    co_yield host::WaitForSeconds(kCountWait);
  }
  // The loop shows the counter before stepping it, so the target itself is written here; for a pay
  // of 0 this is the only figure shown.
  SetText(earningsText, Money::FormatC0(levelValue));
  co_yield host::WaitForSeconds(0.25f);

  // ---- no-damage row ----
  if (causedDamage) {
    // The checkmark's tween is not played in this branch, so the image is put at full size
    // directly and keeps the sprite it has.
    SetScaleOne(damageBonusCheckmark);
  } else {
    Play(damageBonusAlphaTween);
    Play(damageBonusScaleTween);
    co_yield host::WaitForSeconds(0.2f);
    Tick(damageBonusCheckmark, checkmarkSprite);
    Play(damageBonusCheckmarkTween);
    Play(damageBonusCheckmarkAlphaTween);
    host::Prefs().SetString(ProgressKeys::Damage(level), "complete");
    host::log::Info("Set {}{} no damage complete", luid, level);
    // An untimed level has no time goal, so finishing it without damage is enough to master it; a
    // timed one is decided in the bonus branch below.
    if (levelData && !levelData->timed) {
      host::Prefs().SetString(ProgressKeys::Mastered(level), "complete");
      host::log::Info("Set {}{} Mastered", luid, level);
    }
  }

  // ---- time bonus ----
  const bool bonusEarned = levelData && levelData->timed && timer && timer->remainingGameTime >= timer->bonusTimeCutoff;
  // Exactly the cutoff still counts: with a cutoff of 60, 60 seconds left earn the bonus and 59.9
  // do not. A missing timer or level data means no bonus.
  if (bonusEarned) {
    co_yield host::WaitForSeconds(0.25f);
    Play(timeBonusAlphaTween);
    Play(timeBonusScaleTween);
    co_yield host::WaitForSeconds(0.2f);
    Tick(timeBonusCheckmark, checkmarkSprite);
    Play(timeBonusCheckmarkTween);
    Play(timeBonusCheckmarkAlphaTween);
    SetText(timeBonusText, "+" + Money::FormatC0(timeBonusValue));
    // Added before the balance is counted, so the total ends on pay less damage plus bonus: 76
    // with a bonus of 50 counts up to 126.
    currentValue += timeBonusValue;
    host::Prefs().SetString(ProgressKeys::Time(level), "complete");
    host::log::Info("Set {} time bonus complete", level);
    if (!causedDamage) {
      host::Prefs().SetString(ProgressKeys::Mastered(level), "complete");
      host::log::Info("Set {} Mastered", level);
    }
  } else {
    SetScaleOne(timeBonusCheckmark);
    SetText(timeBonusText, "+$0");
  }
  co_yield host::WaitForSeconds(0.25f);

  // ---- closing picture ----
  Play(goodJobImageTween);
  Play(goodJobImageAlphaTween);
  co_yield host::WaitForSeconds(0.5f);

  // ---- damage; hits during the count still add to it ----
  for (int damageCountup = 0; damageCountup < damageDone;) {
    SetText(damageText, "-" + Money::FormatC0(damageCountup));
    damageCountup += CountStep(damageDone, damageCountup);
    co_yield host::WaitForSeconds(kCountWait);
  }
  SetText(damageText, "-" + Money::FormatC0(damageDone));
  co_yield host::WaitForSeconds(0.25f);

  // ---- balance ----
  int totalCountup = 0;
  // The counter starts at 0 and runs up in green or down in red. AbsC0 drops the sign, so each
  // branch writes its own in front of the figure.
  if (currentValue >= 0) {
    if (totalText) totalText->color = kGreen;
    while (totalCountup < currentValue) {
      SetText(totalText, "+" + AbsC0(totalCountup));
      totalCountup += CountStep(currentValue, totalCountup);
      co_yield host::WaitForSeconds(kCountWait);
    }
  } else {
    if (totalText) totalText->color = kRed;
    while (totalCountup > currentValue) {
      SetText(totalText, "-" + AbsC0(totalCountup));
      totalCountup -= CountStep(currentValue, totalCountup);
      co_yield host::WaitForSeconds(kCountWait);
    }
  }
  SetText(totalText, (currentValue >= 0 ? "+" : "-") + AbsC0(currentValue));
  co_yield host::WaitForSeconds(0.25f);

  // Locked at set-up, the button opens only once the last count has finished, and only for a total
  // above zero.
  if (currentValue > 0 && nextButton) nextButton->interactable = true;
}

// Nothing is stored and nothing is counted up: all figures are set at once, and the panel slides
// in 1.5 seconds later. StartLose tests loseStarted before it starts this routine, so the flag is
// set before the first wait.
host::Routine LevelController::LoseLevel() {
  loseStarted = true;
  Play(controlSticksCanvasALpha, false);
  if (nextButton) nextButton->interactable = false;
  running = false;
  SetText(winPanelTitle, "You Lost!");
  SetText(earningsText, "");
  SetText(damageText, "");
  SetText(totalText, "");
  SetText(wagesText, "");
  SetText(hoursText, levelData ? fmt::format("{}", levelData->jobHours) : std::string());

  // A lost level pays nothing, so the balance is the damage alone: 40 shows as a red minus 40, and
  // no damage at all takes a plus.
  currentValue = -damageDone;
  SetText(wagesText, Money::FormatC(RankWage()));
  SetText(earningsText, "0");
  SetText(damageText, Money::FormatC0(damageDone));
  if (totalText) totalText->color = kRed;
  SetText(totalText, (currentValue == 0 ? "+" : "-") + AbsC0(currentValue));

  if (blockerTween)
    if (auto* image = blockerTween->gameObject().GetComponent<host::Graphic>()) image->raycastTarget = true;
  co_yield host::WaitForSeconds(1.5f);
  Play(blockerTween);
  Play(winPanelTween);
}

// An empty list counts as not complete, so a badge is not given for a group without levels.
bool LevelController::AreLevelsComplete(const std::vector<std::string>& levels) const {
  if (levels.empty()) return false;
  std::size_t beaten = 0;
  for (const std::string& level : levels)
    if (host::Prefs().GetString(ProgressKeys::Status(level)) == "beaten") ++beaten;
  return beaten == levels.size();
}

// Stops at the first level not mastered; a level with no stored entry reads as "incomplete".
bool LevelController::CheckGoldBadge(const std::vector<std::string>& levels) const {
  for (const std::string& level : levels)
    if (host::Prefs().GetString(ProgressKeys::Mastered(level), "incomplete") != "complete") return false;
  return true;
}

// Sends three events of one pair each, reusing the same list; it is cleared in between so that no
// event carries the pair of the one before. The values come from the store, so progress must be
// written first.
void LevelController::SendGameData() {
  using Tavrel::Lumbrix::EventManagerBase;
  using Tavrel::Lumbrix::Pair;
  host::PrefsStore& prefs = host::Prefs();
  std::vector<Pair<std::string, std::string>> data;
  data.emplace_back("currentRank", std::to_string(prefs.GetInt(ProgressKeys::CurrentRank(), 0)));
  EventManagerBase::SendDataEvent("currentRankChange", data);
  data.clear();
  // The value is the whole stored total, not what the last level added.
  data.emplace_back("totalEarningsIncrement", std::to_string(prefs.GetInt(ProgressKeys::TotalEarnings(), 0)));
  EventManagerBase::SendDataEvent("totalEarningsChange", data);
  data.clear();
  data.emplace_back("journeypersonLevelsCompleted",
                    AreLevelsComplete(GlobalData::journeyPersonLevels()) ? "True" : "False");
  EventManagerBase::SendDataEvent("journeypersonLevelsCompletedChange", data);
  data.clear();
}

// The conditions are tested anew against the store on each call, so a badge already earned is
// given again. Badges are given before the badge event goes out.
void LevelController::SetBadgesAndData() {
  using Tavrel::Lumbrix::EventManagerBase;
  if (AreLevelsComplete(GlobalData::apprenticeLevels())) EventManagerBase::GiveBronzeBadge();
  if (AreLevelsComplete(GlobalData::masterLevels())) EventManagerBase::GiveSilverBadge();
  if (CheckGoldBadge(GlobalData::allLevels())) EventManagerBase::GiveGoldBadge();
  EventManagerBase::SendBadgeEvent();
  SendGameData();
}
