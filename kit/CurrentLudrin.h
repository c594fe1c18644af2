#pragma once
// CurrentLudrin: the signed-in player's record, process-wide. Its id prefixes every per-player
// progress key, so every reader of progress reads `luid` directly at the moment it builds a key.
//
// The record is not stored: after a restart nobody is signed in until the platform's sign-in flow
// hands the user data over again (ParseUserData); sign-out is ClearLudrin. A field that was never
// given a text and one that holds the empty text read the same everywhere, so both are the empty
// string here.
//
// First sign-in on a device: the progress made there without signing in (the keys without prefix)
// is copied to the player's keys and the anonymous keys are reset. Which levels exist is the
// game's knowledge, not the kit's: the game installs its catalogue with SetLevelCatalogue once at
// start-up, and until it has, no hand-over happens (it waits for a sign-in after the wiring).
//
// Nothing here ever writes the e-mail address, names or postal code to the log; the id may be.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Tavrel::Lumbrix {

class CurrentLudrin {
 public:
  CurrentLudrin() = delete;

  // E-mail address of the signed-in player (two localized texts show it).
  static inline std::string emailAddr;
  static inline std::string firstName;
  static inline std::string lastName;
  // Postal code given with the account.
  static inline std::string zipCode;
  // A second postal code; emptied by GetZipCode, set by nothing in the kit.
  static inline std::string zipCodeLocServ;
  // The signed-in player's platform id; empty while nobody is signed in, so the keys of the
  // anonymous player have no prefix.
  static inline std::string luid;

  // Every catalogue level name in play order; the per-level keys of the hand-over are built from
  // these names.
  using LevelCatalogue = std::function<std::vector<std::string>()>;
  // Installs the game's level catalogue (an empty function uninstalls it). Wiring, not player
  // state: Reset() leaves it alone.
  static void SetLevelCatalogue(LevelCatalogue catalogue);

  // Takes the user data of a sign-in: {"data": {"email", "firstName", "lastName", "zipCode",
  // "luid"}}, every member a string (a missing member reads as no text, and so does a non-string
  // name, address or postal code; other members are ignored), then hands existing progress over
  // (CheckCurrentLudrinData). Text that is not a JSON object with an object "data", or whose
  // "luid" is not a string or holds a control character, is refused: the record stays as it was,
  // a warning is logged and the result is false. Safe on any bytes.
  [[nodiscard]] static bool ParseUserData(std::string_view jsonData);
  // Hands the anonymous progress over when a player is signed in (non-empty luid) and this is the
  // player's first sign-in on this device (FirstLogin).
  static void CheckCurrentLudrinData();
  // True when the store has none of the player's three badge keys (luid + each badge tag).
  static bool FirstLogin();

  // Upper-cased first letters of the first and last name ("" when both are empty).
  static std::string GetInitials();
  // Sign-out: emailAddr, names, zipCode and luid become empty; zipCodeLocServ is left alone.
  static void ClearLudrin();
  static std::string GetLuid();
  // Empties zipCodeLocServ and returns zipCode.
  static std::string GetZipCode();

  // Every field back to its initial value (nobody signed in).
  static void Reset();

 private:
  // Copies the anonymous progress to the player's keys, then ResetBadge; all of it one store
  // transaction, so a kill leaves the hand-over made in full or not at all.
  static void ClaimExistingProgress(const std::vector<std::string>& levels);
  // The anonymous progress back to a fresh device's.
  static void ResetBadge(const std::vector<std::string>& levels);

  static inline LevelCatalogue levelCatalogue_;
};

}  // namespace Tavrel::Lumbrix
