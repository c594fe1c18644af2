// Fuzz target: ad records from the platform's ad service (ParseAdRecords), and the member reads
// every ad view makes on a record it was handed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "kit/ads/AdRecord.h"

namespace ads = Tavrel::Lumbrix;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  jibfuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ads::AdRecordBatch batch = ads::ParseAdRecords(text);
  for (const nlohmann::json& record : batch.records) {
    // A record handed out is one the views can read: an object whose read members are texts.
    FUZZ_CHECK(ads::AdRecordProblem(record).empty());
    FUZZ_CHECK(record.is_object());
    for (const char* member : {ads::kAdIdMember, ads::kAdTextMember, ads::kAdSponsorUrlMember,
                               ads::kAdMainPictureMember, ads::kAdSecondaryPictureMember}) {
      const std::string value = ads::AdRecordText(record, member);
      const auto it = record.find(member);
      FUZZ_CHECK(value.empty() || (it != record.end() && it->get_ref<const std::string&>() == value));
    }
  }
  for (const std::string& problem : batch.problems) FUZZ_CHECK(!problem.empty());
  // Any text yields records or a reason why not, except an empty array.
  if (batch.records.empty() && batch.problems.empty()) {
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    FUZZ_CHECK(parsed.is_array() && parsed.empty());
  }
  return 0;
}
