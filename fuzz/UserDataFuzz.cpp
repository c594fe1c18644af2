// Fuzz target: the user data the platform's sign-in flow hands over. The pure reader
// (UserData::FromJson) and the record's entry point (CurrentLudrin::ParseUserData) take the same
// text, and must agree; a taken sign-in runs the first sign-in hand-over against an in-memory
// store seeded with anonymous progress, so the keys built from the player id are exercised too.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/PrefsStore.h"
#include "fuzz/FuzzSupport.h"
#include "kit/CurrentLudrin.h"
#include "kit/account/UserData.h"

using Tavrel::Lumbrix::CurrentLudrin;
using Tavrel::Lumbrix::UserData;

namespace {

// Two levels are enough for the hand-over to copy and delete per-level keys.
const std::vector<std::string> kLevels = {"Level1", "Level2"};

// Anonymous progress the hand-over must move under the player's id.
void SeedAnonymousProgress(host::PrefsStore& prefs) {
  prefs.SetInt("TotalEarnings", 1234);
  prefs.SetInt("CurrentRank", 3);
  prefs.SetString("Level1-Status", "beaten");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  jibfuzz::QuietLog();
  host::InstallPrefs(std::make_unique<host::PrefsStore>());
  CurrentLudrin::SetLevelCatalogue([] { return kLevels; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::string why;
  const std::optional<UserData> user = UserData::FromJson(text, why);
  FUZZ_CHECK(user.has_value() == why.empty());

  host::PrefsStore& prefs = host::Prefs();
  prefs.DeleteAll();
  SeedAnonymousProgress(prefs);
  CurrentLudrin::Reset();

  const bool taken = CurrentLudrin::ParseUserData(text);
  FUZZ_CHECK(taken == user.has_value());
  if (!taken) {
    // A refused text leaves nobody signed in and the store untouched.
    FUZZ_CHECK(CurrentLudrin::luid.empty());
    FUZZ_CHECK(prefs.GetInt("TotalEarnings") == 1234);
    return 0;
  }
  FUZZ_CHECK(CurrentLudrin::emailAddr == user->email);
  FUZZ_CHECK(CurrentLudrin::firstName == user->firstName);
  FUZZ_CHECK(CurrentLudrin::lastName == user->lastName);
  FUZZ_CHECK(CurrentLudrin::zipCode == user->zipCode);
  FUZZ_CHECK(CurrentLudrin::luid == user->luid);
  if (user->luid.empty()) {
    FUZZ_CHECK(prefs.GetInt("TotalEarnings") == 1234);
  } else {
    // Handed over: the player owns the progress, the anonymous keys are reset, and a second
    // sign-in would not be a first one.
    FUZZ_CHECK(prefs.GetInt(user->luid + "TotalEarnings") == 1234);
    FUZZ_CHECK(prefs.GetString(user->luid + "Level1-Status") == "beaten");
    FUZZ_CHECK(prefs.GetInt("TotalEarnings") == 0);
    FUZZ_CHECK(!prefs.HasKey("Level1-Status"));
    FUZZ_CHECK(!CurrentLudrin::FirstLogin());
  }
  // The names are any bytes; initials decode them as UTF-8.
  const std::string initials = CurrentLudrin::GetInitials();
  FUZZ_CHECK(initials.empty() == (user->firstName.empty() && user->lastName.empty()));
  return 0;
}
