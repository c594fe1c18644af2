#pragma once
// ProgressRecorder: what a finished level stores and reports. Every store write of a delivered
// level is made by one function (RecordDelivery), in one store transaction; the badge
// flags and the platform's data events are composed from the stored progress when the player
// leaves a won level's result panel; and the stored progress is loaded the way the main menu
// loads it, for runs that start straight in a level.
//
// Keys are the signed-in player's (CurrentLudrin::luid at the moment of the call).

#include <string>
#include <vector>

#include "game/LevelOutcome.h"

class ProgressRecorder {
 public:
  ProgressRecorder() = delete;

  // Stores what a delivered level earned, as its outcome says; a level lost to time or a load
  // stores nothing. `level` is the catalogue name the progress keys use (GlobalData::currentLevel),
  // `realName` the level's LevelData.realName (the key of its rank-up).
  // - won: the rank raised when the outcome ranks up (PlayerData::RankUp), "beaten", the next
  //   level (GlobalData::SetNextLevel), the balance added to the total earnings;
  // - any delivery: the goals met ("-Damage", "-Time", "-Mastered"), each with its log line;
  // - won: the badge flags the stored progress now earns.
  static void RecordDelivery(const LevelOutcome& outcome, const std::string& level, const std::string& realName);

  // Sets each badge flag that the stored progress earns and that is not set yet: bronze when every
  // apprentice level is beaten, silver when every master level is, gold when every level is
  // mastered.
  static void GiveEarnedBadges();
  // The badge batch, then the data events "currentRankChange", "totalEarningsChange" and
  // "journeypersonLevelsCompletedChange" from the stored progress.
  static void SendBadgesAndData();

  // Every level of a non-empty list has the status "beaten".
  static bool AreLevelsComplete(const std::vector<std::string>& levels);
  // Every level of the list is "complete" under "-Mastered".
  static bool CheckGoldBadge(const std::vector<std::string>& levels);

  // What the main menu loads when it opens: the platform's data record (JibstackDataSchema) from
  // the level groups (the catalogue's unless given), the rank table, the stored rank (kept inside
  // 0..5) and the total earnings into PlayerData.
  static void LoadStoredProgress();
  static void LoadStoredProgress(const std::vector<std::string>& apprenticeLevels,
                                 const std::vector<std::string>& journeypersonLevels,
                                 const std::vector<std::string>& masterLevels);
};
