/*
 * Builds per-player keys by joining the player id, a level name or fixed text, and an optional
 * suffix, so "Level8a" for id "p1" gives "p1Level8a-Status". The results name progress already
 * stored on devices, so after a change of suffix or order the saved values would no longer be
 * found.
 */
#include "game/ProgressKeys.h"

namespace ProgressKeys {
namespace {

// Takes the id first, while the public functions take it last; all are string views, so a swapped
// pair would still compile and build a wrong key.
std::string Join(std::string_view luid, std::string_view a, std::string_view b = {}) {
  std::string key;
  key.reserve(luid.size() + a.size() + b.size());
  key.append(luid).append(a).append(b);
  return key;
}

}  // namespace

std::string Status(std::string_view level, std::string_view luid) { return Join(luid, level, "-Status"); }
std::string Time(std::string_view level, std::string_view luid) { return Join(luid, level, "-Time"); }
std::string Damage(std::string_view level, std::string_view luid) { return Join(luid, level, "-Damage"); }
std::string Mastered(std::string_view level, std::string_view luid) { return Join(luid, level, "-Mastered"); }
std::string Ranked(std::string_view level, std::string_view luid) { return Join(luid, level, "-Ranked"); }

std::string CurrentRank(std::string_view luid) { return Join(luid, "CurrentRank"); }
std::string TotalEarnings(std::string_view luid) { return Join(luid, "TotalEarnings"); }
std::string Badge(std::string_view tag, std::string_view luid) { return Join(luid, tag); }
std::string ApprenticeLevelsCompleted(std::string_view luid) { return Badge(kApprenticeBadgeTag, luid); }
std::string MasterLevelsCompleted(std::string_view luid) { return Badge(kMasterBadgeTag, luid); }
std::string GameMastered(std::string_view luid) { return Badge(kGameMasteredBadgeTag, luid); }
std::string Level7Achieved(std::string_view luid) { return Join(luid, "Level7-Achieved"); }

}  // namespace ProgressKeys
