// Fuzz target: the platform's reply to a game-data batch (JibstackDataSchema::ParseEventReturnData),
// which only raises the "a badge is due" flag. The record is reset before every input, since the
// flag stays raised once set.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "game/JibstackDataSchema.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  jibfuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  JibstackDataSchema::Reset();
  JibstackDataSchema::ParseEventReturnData(text);
  // The reply raises the flag and touches nothing else of the record.
  if (text.empty()) FUZZ_CHECK(!JibstackDataSchema::GameShouldWaitForBadge());
  FUZZ_CHECK(JibstackDataSchema::currentRank == 0 && JibstackDataSchema::totalEarnings == 0);
  FUZZ_CHECK(JibstackDataSchema::allLevels.empty());
  // A second reading of the same reply leaves the flag as the first set it.
  const bool raised = JibstackDataSchema::GameShouldWaitForBadge();
  JibstackDataSchema::Reset();
  JibstackDataSchema::ParseEventReturnData(text);
  FUZZ_CHECK(JibstackDataSchema::GameShouldWaitForBadge() == raised);
  return 0;
}
