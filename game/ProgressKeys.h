#pragma once
// ProgressKeys: every key the game and the kit read or write in the PrefsStore, built in this one
// place so that no two readers can disagree on a key's spelling or prefix.
//
// Per-player keys are the player's id followed by the key's own text, with no separator. The id
// parameter defaults to CurrentLudrin::luid as it is at the moment of the call (default arguments
// are evaluated per call), so a key always belongs to whoever is signed in when it is built;
// pass an id explicitly to address another player's keys ("" is the anonymous player, whose
// progress the first sign-in copies to the player's own keys). Device keys are never prefixed.

#include <string>
#include <string_view>

#include "kit/CurrentLudrin.h"
#include "kit/GameIdentifiers.h"

namespace ProgressKeys {

// The badge tags, owned by GameIdentifiers (they are also the badge events' data keys); each
// badge's stored flag is the player id followed by its tag.
inline constexpr std::string_view kApprenticeBadgeTag = Tavrel::Lumbrix::GameIdentifiers::bronzeBadgeCompletedTag;
inline constexpr std::string_view kMasterBadgeTag = Tavrel::Lumbrix::GameIdentifiers::silverBadgeCompletedTag;
inline constexpr std::string_view kGameMasteredBadgeTag = Tavrel::Lumbrix::GameIdentifiers::goldBadgeCompletedTag;

// Per level; level is a catalogue name ("Level8a").
// string: "available" (unlocked), "beaten" (won with a positive balance); absent: locked.
std::string Status(std::string_view level, std::string_view luid = Tavrel::Lumbrix::CurrentLudrin::luid);
// string: "complete" when the time goal is met; read as "incomplete" when absent.
std::string Time(std::string_view level, std::string_view luid = Tavrel::Lumbrix::CurrentLudrin::luid);
// string: "complete" when finished without damage; read as "incomplete" when absent.
std::string Damage(std::string_view level, std::string_view luid = Tavrel::Lumbrix::CurrentLudrin::luid);
// string: "complete" when mastered; read as "incomplete" when absent.
std::string Mastered(std::string_view level, std::string_view luid = Tavrel::Lumbrix::CurrentLudrin::luid);
// string: "TRUE" once the level has raised the rank (level is the level's realName).
std::string Ranked(std::string_view level, std::string_view luid = Tavrel::Lumbrix::CurrentLudrin::luid);

// Per player.
// int: the rank, 0 to 5.
std::string CurrentRank(std::string_view luid = Tavrel::Lumbrix::CurrentLudrin::luid);
// int: total earnings in whole dollars.
std::string TotalEarnings(std::string_view luid = Tavrel::Lumbrix::CurrentLudrin::luid);
// int: 1 when the badge is earned.
std::string Badge(std::string_view tag, std::string_view luid = Tavrel::Lumbrix::CurrentLudrin::luid);
std::string ApprenticeLevelsCompleted(std::string_view luid = Tavrel::Lumbrix::CurrentLudrin::luid);
std::string MasterLevelsCompleted(std::string_view luid = Tavrel::Lumbrix::CurrentLudrin::luid);
std::string GameMastered(std::string_view luid = Tavrel::Lumbrix::CurrentLudrin::luid);
// string: carried over unchanged by the first sign-in copy.
std::string Level7Achieved(std::string_view luid = Tavrel::Lumbrix::CurrentLudrin::luid);

// Device keys, never prefixed.
inline constexpr std::string_view kCurrentCamera = "CurrentCamera";  // int: camera index in use
inline constexpr std::string_view kReverseHoist = "ReverseHoist";    // int: 1 reverse hoist on, 0 off
inline constexpr std::string_view kMuted = "MUTED";                  // int: 1 muted, 0 not
inline constexpr std::string_view kLanguage = "Language";            // int: index of the language shown
inline constexpr std::string_view kFirstInstall = "firstInstall";    // int: 1, written once; read by presence
inline constexpr std::string_view kUuid = "uuid";                    // string: the install id
// int: the sway coach, 0 off, 1 the gauge only, 2 the gauge and the assist.
inline constexpr std::string_view kSwayAssist = "jibstack.settings.swayAssist";

}  // namespace ProgressKeys
