#pragma once
// The one JSON parse every content reader goes through. Content files and outside records are
// not trusted: the parse refuses deep nesting, containers with huge member counts and numbers no
// double can hold, in time linear in the text and with no recursion, and never throws. Every
// refusal names the line (from 1) and what was wrong, so a reader can say "file: line: what".
//
// Members given twice in one object are not a parse failure (nlohmann keeps the last, and so does
// this parse) but are handed back, each with its line, for readers that treat them as mistakes.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct JsonLimits {
  // Arrays and objects open at once. Far beyond any hand-written file, far below what would
  // strain a stack in any later walk over the value.
  int maxDepth = 512;
  // Members of one object or elements of one array.
  std::size_t maxMembers = 100'000;
  // Values in the whole text, containers included: bounds the memory a parse can take.
  std::size_t maxValues = 2'000'000;
};

struct JsonDuplicate {
  int line = 0;
  std::string key;
};

struct ParsedJson {
  nlohmann::json doc;
  // In text order; at most kMaxReportedDuplicates, with duplicateCount saying how many there were.
  std::vector<JsonDuplicate> duplicates;
  std::size_t duplicateCount = 0;
};

inline constexpr std::size_t kMaxReportedDuplicates = 20;

// Parses text as exactly one JSON value (trailing text other than white space is an error). None
// when it is not JSON or breaks a limit; why then reads "line 3, column 7: ..." or "line 3: ...".
[[nodiscard]] std::optional<ParsedJson> ParseJsonGuarded(std::string_view text, std::string& why,
                                                         const JsonLimits& limits = {});

// A string for a message: quoted and escaped as JSON writes it, cut to about max bytes (at a
// character boundary) with "..." when longer. Bytes that are not UTF-8 show as U+FFFD.
[[nodiscard]] std::string QuotedExcerpt(std::string_view s, std::size_t max = 40);

// The duplicates of a parse as messages ("the member \"x\" is given twice in one object (line 4)"),
// with one closing line for those past kMaxReportedDuplicates.
[[nodiscard]] std::vector<std::string> DuplicateMessages(const ParsedJson& parsed);

}  // namespace host
