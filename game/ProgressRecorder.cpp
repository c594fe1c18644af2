/*
 * Turns the outcome of a delivered level into stored progress, and stored progress into badges,
 * data events and the in-memory player record. RecordDelivery writes the win and the goals first
 * and then has GiveEarnedBadges read them back, all while its transaction is open. The store is
 * the shared state: the badge checks and SendBadgesAndData work from its keys and not from
 * PlayerData, which LoadStoredProgress fills.
 */
#include "game/ProgressRecorder.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GlobalData.h"
#include "game/JibstackDataSchema.h"
#include "game/PlayerData.h"
#include "game/ProgressKeys.h"
#include "kit/CurrentLudrin.h"
#include "kit/EventManagerBase.h"

namespace {

// Written for each goal met and compared by CheckGoldBadge, so writer and reader share one
// spelling.
constexpr const char* kComplete = "complete";

}  // namespace

void ProgressRecorder::RecordDelivery(const LevelOutcome& outcome, const std::string& level,
                                      const std::string& realName) {
  if (!outcome.delivered) return;
  host::PrefsStore& prefs = host::Prefs();
  const std::string& luid = Tavrel::Lumbrix::CurrentLudrin::luid;
  // A kill in the middle leaves the level's progress all stored or not at all.
  host::PrefsTransaction delivery(prefs);

  if (outcome.won()) {
    // RankUp runs only when the outcome ranks up; its refusal is just logged, and the status and
    // earnings below are stored all the same.
    if (outcome.ranksUp && !PlayerData::RankUp(realName))
      host::log::Warning("{} was to raise the rank, but it has raised it before; the rank stays {}", realName,
                         PlayerData::currentRank);
    prefs.SetString(ProgressKeys::Status(level), "beaten");
    GlobalData::SetNextLevel();
    // Added on each win, also when the level was beaten before: a stored total of 500 and a
    // balance of 120 give 620.
    prefs.AddInt(ProgressKeys::TotalEarnings(), outcome.balance);
  }

  if (outcome.noDamageGoal) {
    prefs.SetString(ProgressKeys::Damage(level), kComplete);
    host::log::Info("Set {}{} no damage complete", luid, level);
  }
  if (outcome.timeGoal) {
    prefs.SetString(ProgressKeys::Time(level), kComplete);
    host::log::Info("Set {} time bonus complete", level);
  }
  if (outcome.mastered) {
    prefs.SetString(ProgressKeys::Mastered(level), kComplete);
    // The untimed level's line names the player, the timed level's does not.
    if (outcome.timeGoal) host::log::Info("Set {} Mastered", level);
    else host::log::Info("Set {}{} Mastered", luid, level);
  }

  // Must come after the writes above, since the badge checks read the "beaten" and mastered values
  // back from the store, this level's included. Goals met without a win are stored, but the badges
  // they complete wait for the next won delivery.
  if (outcome.won()) GiveEarnedBadges();
}

void ProgressRecorder::GiveEarnedBadges() {
  using Tavrel::Lumbrix::EventManagerBase;
  host::PrefsStore& prefs = host::Prefs();
  // The stored flag is tested first, so a badge already held is not given again and its level list
  // is not walked.
  if (prefs.GetInt(ProgressKeys::ApprenticeLevelsCompleted(), 0) != 1 &&
      AreLevelsComplete(GlobalData::apprenticeLevels()))
    EventManagerBase::GiveBronzeBadge();
  if (prefs.GetInt(ProgressKeys::MasterLevelsCompleted(), 0) != 1 && AreLevelsComplete(GlobalData::masterLevels()))
    EventManagerBase::GiveSilverBadge();
  if (prefs.GetInt(ProgressKeys::GameMastered(), 0) != 1 && CheckGoldBadge(GlobalData::allLevels()))
    EventManagerBase::GiveGoldBadge();
}

void ProgressRecorder::SendBadgesAndData() {
  using Tavrel::Lumbrix::EventManagerBase;
  using Tavrel::Lumbrix::Pair;
  EventManagerBase::SendBadgeEvent();

  host::PrefsStore& prefs = host::Prefs();
  std::vector<Pair<std::string, std::string>> data;
  data.emplace_back("currentRank", std::to_string(prefs.GetInt(ProgressKeys::CurrentRank(), 0)));
  EventManagerBase::SendDataEvent("currentRankChange", data);
  data.clear();
  data.emplace_back("totalEarningsIncrement", std::to_string(prefs.GetInt(ProgressKeys::TotalEarnings(), 0)));
  EventManagerBase::SendDataEvent("totalEarningsChange", data);
  data.clear();
  // No flag is stored for this group, so its completion is worked out from the level statuses at
  // each call.
  data.emplace_back("journeypersonLevelsCompleted",
                    AreLevelsComplete(GlobalData::journeyPersonLevels()) ? "True" : "False");
  EventManagerBase::SendDataEvent("journeypersonLevelsCompletedChange", data);
}

bool ProgressRecorder::AreLevelsComplete(const std::vector<std::string>& levels) {
  // all_of is true for an empty list, which would count a group without levels as completed.
  if (levels.empty()) return false;
  return std::all_of(levels.begin(), levels.end(), [](const std::string& level) {
    return host::Prefs().GetString(ProgressKeys::Status(level)) == "beaten";
  });
}

bool ProgressRecorder::CheckGoldBadge(const std::vector<std::string>& levels) {
  return std::all_of(levels.begin(), levels.end(), [](const std::string& level) {
    // A level that was beaten but not mastered has no value here, reads as "incomplete" and holds
    // the gold badge back.
    return host::Prefs().GetString(ProgressKeys::Mastered(level), "incomplete") == kComplete;
  });
}

void ProgressRecorder::LoadStoredProgress() {
  LoadStoredProgress(GlobalData::apprenticeLevels(), GlobalData::journeyPersonLevels(), GlobalData::masterLevels());
}

void ProgressRecorder::LoadStoredProgress(const std::vector<std::string>& apprenticeLevels,
                                          const std::vector<std::string>& journeypersonLevels,
                                          const std::vector<std::string>& masterLevels) {
  JibstackDataSchema::Init(apprenticeLevels, journeypersonLevels, masterLevels);
  PlayerData::LoadStrings();
  const int storedRank = host::Prefs().GetInt(ProgressKeys::CurrentRank(), 0);
  // Only the copy in memory is clamped, so a stored 7 plays as 5 and a stored -1 as 0 while the
  // key keeps its old value.
  PlayerData::currentRank = std::clamp(storedRank, 0, PlayerData::kTopRank);
  // Every reader indexes the six-entry rank tables with it, so the nearest valid rank stands in.
  if (storedRank != PlayerData::currentRank)
    host::log::Warning("Stored rank {} is outside 0 to {}; the game uses rank {}", storedRank, PlayerData::kTopRank,
                       PlayerData::currentRank);
  PlayerData::totalEarnings = static_cast<float>(host::Prefs().GetInt(ProgressKeys::TotalEarnings(), 0));
}
