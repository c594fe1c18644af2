/*
 * Turns text into a batch of ad records and reads single members out of them. ParseAdRecords
 * checks size and nesting before it parses, then passes each candidate through AdRecordProblem. A
 * failure of the whole text ends the read with one problem, while a bad array element costs only
 * itself. AdRecordText reports nothing and reads a member of the wrong type as empty.
 */
#include "kit/ads/AdRecord.h"

#include <fmt/format.h>

#include <array>
#include <optional>

#include "engine/content/ContentJson.h"

namespace Tavrel::Lumbrix {

namespace {

// AdRecordProblem checks just these, so a member missing here could have the wrong type and
// silently read as empty.
constexpr std::array<const char*, 5> kReadMembers{kAdIdMember, kAdTextMember, kAdSponsorUrlMember,
                                                  kAdMainPictureMember, kAdSecondaryPictureMember};

// Deepest nesting of arrays and objects in text, counting only brackets outside strings. The
// parser would take deep text, but nothing a record holds needs more than a few levels, and
// refusing early keeps every later walk over the node shallow.
int NestingDepth(std::string_view text) {
  // For {"a":[1,"]"]} depth goes 1, 2, 1, 0 and the result is 2; the quoted bracket is skipped.
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

std::string AdRecordText(const nlohmann::json& record, std::string_view member) {
  if (!record.is_object()) return {};
  const auto it = record.find(member);
  if (it == record.end() || !it->is_string()) return {};
  return it->get_ref<const std::string&>();
}

std::string AdRecordProblem(const nlohmann::json& record) {
  if (!record.is_object()) return fmt::format("an ad record must be a JSON object, not {}", record.type_name());
  for (const char* member : kReadMembers) {
    const auto it = record.find(member);
    if (it != record.end() && !it->is_string() && !it->is_null())
      return fmt::format("member \"{}\" of an ad record must be a string, not {}", member, it->type_name());
  }
  return {};
}

AdRecordBatch ParseAdRecords(std::string_view text) {
  AdRecordBatch batch;
  if (text.size() > kMaxAdRecordBytes) {
    batch.problems.push_back(
        fmt::format("ad records of {} bytes refused: at most {} bytes are read", text.size(), kMaxAdRecordBytes));
    return batch;
  }
  // The limit itself passes: 32 levels are parsed, 33 are refused.
  if (NestingDepth(text) > kMaxAdRecordDepth) {
    batch.problems.push_back(fmt::format("ad records nested deeper than {} levels refused", kMaxAdRecordDepth));
    return batch;
  }
  host::JsonLimits limits;
  limits.maxDepth = kMaxAdRecordDepth;
  std::string notJson;
  std::optional<host::ParsedJson> guarded = host::ParseJsonGuarded(text, notJson, limits);
  if (!guarded) {
    batch.problems.push_back("ad records are not valid JSON: " + notJson);
    return batch;
  }
  nlohmann::json& parsed = guarded->doc;
  if (parsed.is_object()) {
    if (std::string why = AdRecordProblem(parsed); !why.empty()) batch.problems.push_back(std::move(why));
    else batch.records.push_back(std::move(parsed));
    return batch;
  }
  if (!parsed.is_array()) {
    batch.problems.push_back(
        fmt::format("ad records must be a JSON array of records or one record, not {}", parsed.type_name()));
    return batch;
  }
  // The index counts input positions, not accepted records: [{}, 5, {}] yields two records and a
  // problem for record 1. An empty array yields neither records nor problems.
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    nlohmann::json& record = parsed[i];
    if (std::string why = AdRecordProblem(record); !why.empty())
      batch.problems.push_back(fmt::format("record {}: {}", i, why));
    else
      batch.records.push_back(std::move(record));
  }
  return batch;
}

}  // namespace Tavrel::Lumbrix
