// Reading ad records from outside text: what is accepted, what is refused and why, with no
// runtime at all (the same entry point a fuzzer drives).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "kit/ads/AdRecord.h"

namespace {

using Tavrel::Lumbrix::AdRecordBatch;
using Tavrel::Lumbrix::AdRecordProblem;
using Tavrel::Lumbrix::AdRecordText;
using Tavrel::Lumbrix::ParseAdRecords;

// The second record's null Text raises no problem, and the unknown "campaign" member survives as
// the number 7, read straight from the JSON.
TEST(AdRecordTest, ReadsAnArrayOfRecordsInOrderAndKeepsOtherMembers) {
  const AdRecordBatch batch = ParseAdRecords(R"([
    {"adid": "menu-tray", "Text": "Hard hats", "SponsorURL": "http://127.0.0.1:8765/hats",
     "URL": "http://127.0.0.1:8765/a.png", "URL2": "http://127.0.0.1:8765/b.png", "campaign": 7},
    {"adid": "site-safety", "Text": null}
  ])");
  EXPECT_TRUE(batch.problems.empty());
  ASSERT_EQ(batch.records.size(), 2u);
  EXPECT_EQ(AdRecordText(batch.records[0], "adid"), "menu-tray");
  EXPECT_EQ(AdRecordText(batch.records[0], "URL2"), "http://127.0.0.1:8765/b.png");
  EXPECT_EQ(batch.records[0]["campaign"], 7);
  EXPECT_EQ(AdRecordText(batch.records[1], "adid"), "site-safety");
}

TEST(AdRecordTest, OneRecordObjectIsABatchOfOne) {
  // Two spaces come back untrimmed; deciding what counts as blank is left to the views.
  const AdRecordBatch batch = ParseAdRecords(R"({"adid": "x", "Text": "  "})");
  EXPECT_TRUE(batch.problems.empty());
  ASSERT_EQ(batch.records.size(), 1u);
  EXPECT_EQ(AdRecordText(batch.records[0], "Text"), "  ");
}

TEST(AdRecordTest, MissingNullAndMisnamedMembersReadAsEmpty) {
  const nlohmann::json record = nlohmann::json::parse(R"({"adid": "x", "text": "lower-case name", "URL": null})");
  // An empty string means the record is accepted: a misnamed "text" is just an unknown member, and
  // a null URL is allowed.
  EXPECT_EQ(AdRecordProblem(record), "");
  EXPECT_EQ(AdRecordText(record, "Text"), "");        // names are case-sensitive
  EXPECT_EQ(AdRecordText(record, "URL"), "");         // null
  EXPECT_EQ(AdRecordText(record, "SponsorURL"), "");  // missing
  EXPECT_EQ(AdRecordText(nlohmann::json::array(), "adid"), "");  // not even an object
}

// Text that must be refused as a whole, and the fragment its problem line carries.
struct RefusedText {
  const char* what;
  // A std::string rather than a pointer, because the lone NUL case needs its length kept; as a C
  // string it would read as empty.
  std::string text;
  const char* problem;
};

TEST(AdRecordTest, MalformedTextIsRefusedWithAReasonAndNoRecord) {
  // Each row breaks one rule. In the UTF-8 row, C3 opens a two-byte sequence and 28 cannot
  // continue it. The last two rows are well-formed JSON, so only the limits can refuse them: 40
  // nested arrays, and 2,097,152 spaces between two brackets.
  const RefusedText cases[] = {
      // what                      text                                           problem fragment
      {"empty",                    "",                                            "not valid JSON"},
      {"truncated",                R"([{"adid": "x", "Text": "a)",                "not valid JSON"},
      {"trailing garbage",         R"({"adid": "x"} {"adid": "y"})",              "not valid JSON"},
      {"comment",                  "[/* hi */]",                                  "not valid JSON"},
      {"bad UTF-8 in a string",    "[{\"adid\": \"\xC3\x28\"}]",                  "not valid JSON"},
      {"lone NUL",                 std::string("\0", 1),                          "not valid JSON"},
      {"a number",                 "42",                                          "not number"},
      {"a string",                 R"("adid")",                                   "not string"},
      {"null",                     "null",                                        "not null"},
      {"object with a bad member", R"({"adid": 5})",                              "\"adid\""},
      {"too deep",                 std::string(40, '[') + std::string(40, ']'),   "nested deeper"},
      {"too big",                  "[" + std::string(2u << 20, ' ') + "]",        "bytes refused"},
  };
  for (const RefusedText& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared outside the macro so the checks below can read it; if parsing threw, it would stay
    // empty and the count of problems would fail.
    AdRecordBatch batch;
    EXPECT_NO_THROW(batch = ParseAdRecords(c.text));
    EXPECT_TRUE(batch.records.empty());
    // Guards the index below, and a failure here ends the whole test, so later rows do not run.
    ASSERT_EQ(batch.problems.size(), 1u);
    EXPECT_NE(batch.problems[0].find(c.problem), std::string::npos) << batch.problems[0];
  }
}

TEST(AdRecordTest, BadElementsAreRefusedOneByOneAndTheRestKept) {
  // One fault per bad element, placed between two good ones, shows that a refusal does not stop
  // the reading. The nested "extra" value passes because unknown members are not checked for type
  // and its depth is small.
  const AdRecordBatch batch = ParseAdRecords(R"([
    {"adid": "ok-1"},
    "just text",
    {"adid": "bad-text", "Text": ["a", "b"]},
    {"adid": "bad-link", "SponsorURL": {"href": "http://127.0.0.1/"}},
    {"adid": "bad-picture", "URL2": true},
    {"adid": "ok-2", "extra": [[[1]]]}
  ])");
  ASSERT_EQ(batch.records.size(), 2u);
  EXPECT_EQ(AdRecordText(batch.records[0], "adid"), "ok-1");
  EXPECT_EQ(AdRecordText(batch.records[1], "adid"), "ok-2");
  ASSERT_EQ(batch.problems.size(), 4u);
  // Problems follow input order and count elements from zero: "just text" is the second element,
  // hence record 1. The other three are matched by the member they name.
  EXPECT_NE(batch.problems[0].find("record 1"), std::string::npos);
  EXPECT_NE(batch.problems[1].find("\"Text\""), std::string::npos);
  EXPECT_NE(batch.problems[2].find("\"SponsorURL\""), std::string::npos);
  EXPECT_NE(batch.problems[3].find("\"URL2\""), std::string::npos);
}

TEST(AdRecordTest, BracketsInsideStringsDoNotCountAsNesting) {
  // 200 opening brackets with no closing ones, far more than the 40 levels refused above, so a
  // depth count that ignored quotes would reject this text.
  const std::string deepLooking = std::string(100, '[') + std::string(100, '{');
  // In the raw string the backslash stays, so the parser sees an escaped quote. A scan that took
  // it for the end of the string would treat the three brackets after it as structure.
  const AdRecordBatch batch = ParseAdRecords(R"({"adid": "x", "Text": ")" + deepLooking + R"(\" [[["})");
  EXPECT_TRUE(batch.problems.empty());
  ASSERT_EQ(batch.records.size(), 1u);
  // The parsed text holds the bare quote, without its backslash, and all the brackets.
  EXPECT_EQ(AdRecordText(batch.records[0], "Text"), deepLooking + "\" [[[");
}

}  // namespace
