#pragma once
// GameIdentifiers: the game's identifier on the player platform and the tags of its three badges.
//
// The tags are the one source of the badge names: each tag is both the data key of a badge event
// and, after the player id, the key of the badge's stored flag, so the progress keys and the event
// texts refer to these constants instead of spelling them again.

#include <string_view>

namespace Tavrel::Lumbrix {

class GameIdentifiers {
 public:
  GameIdentifiers() = delete;

  // The game's identifier on the platform; for the event transport, read by nothing else.
  static constexpr std::string_view gameID = "jibstack";
  // Bronze badge: every apprentice level beaten.
  static constexpr std::string_view bronzeBadgeCompletedTag = "apprenticeLevelsCompleted";
  // Silver badge: every master level beaten.
  static constexpr std::string_view silverBadgeCompletedTag = "masterLevelsCompleted";
  // Gold badge: every level mastered.
  static constexpr std::string_view goldBadgeCompletedTag = "gameMastered";
};

}  // namespace Tavrel::Lumbrix
