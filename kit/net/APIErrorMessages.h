#pragma once
// APIErrorMessages: the player platform's result codes and their texts, for the network layer.
// The first three digits name the request (105 sign-in, 106 profile, 107 game registration, 108
// event sending, 109 token refresh); a code ending in 00 is that request's success.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Tavrel::Net {

class APIErrorMessages {
 public:
  APIErrorMessages() = delete;

  static inline bool initialized = false;
  // Code to message; none until Init, empty after UnInit.
  static inline std::optional<std::map<std::int32_t, std::string>> errorCodeDict;

  // Builds the table once; later calls do nothing until UnInit.
  static void Init();
  // The table's message for code, or "Unknown Error Code" for a code outside it. Callers run Init
  // first; a call before it logs a warning and answers "Unknown Error Code".
  static std::string GetErrorMessage(std::int32_t code);
  // Clears initialized and empties the table.
  static void UnInit();

  // Back to the state before the first Init (no table at all).
  static void Reset();
};

}  // namespace Tavrel::Net
