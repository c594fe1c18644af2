#include "kit/CurrentLudrin.h"

#include <locale.h>
#include <wctype.h>

#include <array>
#include <cctype>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Utf8.h"
#include "kit/GameIdentifiers.h"
#include "kit/account/UserData.h"

namespace Tavrel::Lumbrix {
namespace {

// The integer progress of a player, in hand-over order.
constexpr std::array<std::string_view, 2> kCountKeys = {"TotalEarnings", "CurrentRank"};
constexpr std::array<std::string_view, 3> kBadgeTags = {
    GameIdentifiers::bronzeBadgeCompletedTag, GameIdentifiers::silverBadgeCompletedTag,
    GameIdentifiers::goldBadgeCompletedTag};
// The per-level texts: level name followed by one of these.
constexpr std::array<std::string_view, 5> kLevelSuffixes = {"-Status", "-Damage", "-Time", "-Mastered", "-Ranked"};
// A text carried over unchanged; nothing else reads it.
constexpr std::string_view kLevel7Achieved = "Level7-Achieved";

std::string Key(std::string_view luid, std::string_view a, std::string_view b = {}) {
  std::string key;
  key.reserve(luid.size() + a.size() + b.size());
  key.append(luid).append(a).append(b);
  return key;
}

void CopyInt(host::PrefsStore& prefs, std::string_view luid, std::string_view key) {
  prefs.SetInt(Key(luid, key), prefs.GetInt(key, 0));
}

void CopyString(host::PrefsStore& prefs, std::string_view luid, std::string_view key) {
  prefs.SetString(Key(luid, key), prefs.GetString(key, ""));
}

// Names are any script; the first letter is upper-cased as a whole code point, never byte-wise
// (a byte-wise change would cut "élodie" into half a character).
std::string UpperFirstLetter(std::string_view name) {
  const auto first = host::Utf8Codepoints(name).begin();
  char32_t c = *first;
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  if (utf8) c = static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), utf8));
  else if (c < 0x80) c = static_cast<char32_t>(std::toupper(static_cast<int>(c)));
  std::string out;
  host::AppendUtf8(out, c);
  return out;
}

}  // namespace

void CurrentLudrin::SetLevelCatalogue(LevelCatalogue catalogue) { levelCatalogue_ = std::move(catalogue); }

bool CurrentLudrin::ParseUserData(std::string_view jsonData) {
  std::string why;
  std::optional<UserData> user = UserData::FromJson(jsonData, why);
  if (!user) {
    host::log::Warning("CurrentLudrin.ParseUserData: user data refused ({}); the signed-in player is unchanged", why);
    return false;
  }
  emailAddr = std::move(user->email);
  firstName = std::move(user->firstName);
  lastName = std::move(user->lastName);
  zipCode = std::move(user->zipCode);
  luid = std::move(user->luid);
  CheckCurrentLudrinData();
  return true;
}

void CurrentLudrin::CheckCurrentLudrinData() {
  if (luid.empty() || !FirstLogin()) return;
  if (!levelCatalogue_) {
    // Handing over without the levels would mark the player as claimed and strand the level
    // progress under the anonymous keys for good; waiting keeps it for a later sign-in.
    host::log::Error("CurrentLudrin: no level catalogue installed; progress of this device not handed to player {}",
                     host::log::Excerpt(luid));
    return;
  }
  ClaimExistingProgress(levelCatalogue_());
}

bool CurrentLudrin::FirstLogin() {
  const host::PrefsStore& prefs = host::Prefs();
  for (std::string_view tag : kBadgeTags)
    if (prefs.HasKey(Key(luid, tag))) return false;
  return true;
}

void CurrentLudrin::ClaimExistingProgress(const std::vector<std::string>& levels) {
  host::PrefsStore& prefs = host::Prefs();
  {
    // The copy and the reset are one transaction: the badge keys mark the hand-over as done, so a
    // kill that kept them but not the reset would leave the device's progress half reset for good.
    host::PrefsTransaction handOver(prefs);
    for (std::string_view key : kCountKeys) CopyInt(prefs, luid, key);
    for (const std::string& level : levels)
      for (std::string_view suffix : kLevelSuffixes) CopyString(prefs, luid, Key("", level, suffix));
    CopyString(prefs, luid, kLevel7Achieved);
    for (std::string_view tag : kBadgeTags) CopyInt(prefs, luid, tag);
    ResetBadge(levels);
  }
  host::log::Info("CurrentLudrin: progress of this device handed to player {}", host::log::Excerpt(luid));
}

void CurrentLudrin::ResetBadge(const std::vector<std::string>& levels) {
  host::PrefsStore& prefs = host::Prefs();
  for (std::string_view tag : kBadgeTags) prefs.SetInt(tag, 0);
  for (std::string_view key : kCountKeys) prefs.SetInt(key, 0);
  for (const std::string& level : levels)
    for (std::string_view suffix : kLevelSuffixes) prefs.DeleteKey(Key("", level, suffix));
  prefs.DeleteKey(kLevel7Achieved);
}

std::string CurrentLudrin::GetInitials() {
  std::string initials;
  if (!firstName.empty()) initials += UpperFirstLetter(firstName);
  if (!lastName.empty()) initials += UpperFirstLetter(lastName);
  return initials;
}

void CurrentLudrin::ClearLudrin() {
  emailAddr.clear();
  firstName.clear();
  lastName.clear();
  zipCode.clear();
  luid.clear();
}

std::string CurrentLudrin::GetLuid() { return luid; }

std::string CurrentLudrin::GetZipCode() {
  zipCodeLocServ.clear();
  return zipCode;
}

void CurrentLudrin::Reset() {
  ClearLudrin();
  zipCodeLocServ.clear();
}

}  // namespace Tavrel::Lumbrix
