#pragma once
// Ad records: the sponsor data the platform's ad service delivers, one JSON object per ad id.
//
//   {"adid": "menu-tray", "Text": "...", "SponsorURL": "...", "URL": "...", "URL2": "..."}
//
// Member names are case-sensitive; a missing (or null) member reads as "". Other members are kept
// and ignored. Everything here is plain data work with no runtime, safe on any bytes: it is the
// entry point for records coming from outside.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Tavrel::Lumbrix {

// The members an ad view reads.
inline constexpr const char* kAdIdMember = "adid";
inline constexpr const char* kAdTextMember = "Text";
inline constexpr const char* kAdSponsorUrlMember = "SponsorURL";
inline constexpr const char* kAdMainPictureMember = "URL";
inline constexpr const char* kAdSecondaryPictureMember = "URL2";

// Limits on record text from outside: a batch bigger than this, or nested deeper, is refused
// before it is parsed (records are a handful of short strings).
inline constexpr std::size_t kMaxAdRecordBytes = 1u << 20;
inline constexpr int kMaxAdRecordDepth = 32;

// The text of a member: its string, or "" when the member is missing, null, or the node is no
// object.
std::string AdRecordText(const nlohmann::json& record, std::string_view member);

// Why a node cannot serve as an ad record ("" when it can): it must be an object whose five
// members above, where present, are strings or null.
std::string AdRecordProblem(const nlohmann::json& record);

// The outcome of reading a batch of records: the usable ones in batch order and one line per
// refusal (the whole text, or the record at an index).
struct AdRecordBatch {
  std::vector<nlohmann::json> records;
  std::vector<std::string> problems;
};

// Reads a JSON array of ad records, or one record object. Never throws; malformed text, a
// refused top level or a refused element each add a problem and no record.
[[nodiscard]] AdRecordBatch ParseAdRecords(std::string_view text);

}  // namespace Tavrel::Lumbrix
