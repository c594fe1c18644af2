/*
 * Keeps a process-wide table from result codes to message texts and answers lookups from it. Init
 * fills the table and has to come before GetErrorMessage. UnInit and Reset both let a later Init
 * build it anew, but differ in between: an emptied table answers silently, while an absent one
 * also logs a warning.
 */
#include "kit/net/APIErrorMessages.h"

#include "engine/core/Log.h"

namespace Tavrel::Net {

void APIErrorMessages::Init() {
  // The flag decides, not the table: after UnInit the table still exists but is empty, and the
  // lowered flag lets Init fill it again.
  if (initialized) return;
  errorCodeDict = std::map<std::int32_t, std::string>{
      // Sign-in.
      {10500, "Log in Successful"},
      {10501, "Missing required arguments"},
      {10502, "Database error"},
      {10503, "Invalid email address"},
      {10504, "Invalid password"},
      // Profile.
      {10600, "Get profile successful"},
      {10601, "Missing required arguments"},
      {10602, "Database error"},
      {10603, "Invalid access token"},
      {10604, "Profile not found"},
      // Game registration. As in the other groups, the token failure follows "Database error".
      {10700, "Register game successful"},
      {10701, "Missing required arguments"},
      {10702, "Database error"},
      {10703, "Invalid access token"},
      {10704, "Game not found"},
      {10705, "Game already registered"},
      // Event sending.
      {10800, "Event send successful"},
      {10801, "Missing required arguments"},
      {10802, "Invalid arguments"},
      {10803, "Database error"},
      {10804, "Invalid access token"},
      {10805, "Game not registered"},
      {10806, "No game event schemas"},
      {10807, "Invalid game events"},
      // Token refresh. The platform's own text, misspelling included.
      {10900, "Token refresh successful"},
      {10901, "Missing required arguments"},
      {10902, "Database error"},
      {10903, "Ivalid access token"},
      {10904, "Invalid refresh token"},
  };
  initialized = true;
}

std::string APIErrorMessages::GetErrorMessage(std::int32_t code) {
  if (!errorCodeDict) {
    host::log::Warning("APIErrorMessages.GetErrorMessage({}) before Init; answered as unknown", code);
    return "Unknown Error Code";
  }
  // find leaves the table as it is, where operator[] would insert an empty text for an unknown
  // code such as 10505.
  const auto it = errorCodeDict->find(code);
  return it == errorCodeDict->end() ? "Unknown Error Code" : it->second;
}

void APIErrorMessages::UnInit() {
  initialized = false;
  // Before the first Init there is no table to clear, hence the test.
  if (errorCodeDict) errorCodeDict->clear();
}

void APIErrorMessages::Reset() {
  initialized = false;
  errorCodeDict.reset();
}

}  // namespace Tavrel::Net
