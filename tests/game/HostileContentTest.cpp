// Hostile content against every reader of the content folder: deep nesting, numbers no double
// holds, NaN and Infinity, huge member counts, wrong types and values out of range. Each reader
// refuses with a message naming the file (or its line) and what it expected; none throws, none
// crashes. The big cases are big enough that a quadratic walk would stall the suite.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Runtime.h"
#include "engine/physics/CollisionMatrix.h"
#include "game/GameState.h"
#include "game/PlayerData.h"
#include "kit/ads/AdRecord.h"
#include "kit/localization/LocalizationData.h"

namespace {

namespace fs = std::filesystem;

// Picks the branch of Read that gets the text. The switch there has no default, so an enumerator
// without a branch would leave refused false and the text unread, and its cases would fail.
enum class Reader { Template, Scene, BuildList, Physics, Localization, RankTable, AdRecords };

// The text is a std::string because one case carries a NUL byte. That case passes the length 25
// explicitly, as a plain C string would end at the NUL after "B". The expected fragment is a C
// string, so it cannot hold a NUL itself.
struct HostileCase {
  const char* what;
  Reader reader;
  std::string text;
  const char* expected;  // a fragment of what the reader says
};

// Deep(2, "1") gives "[[1]]", and with no inside the innermost list is empty. levels must not be
// negative, since the cast would turn it into an enormous count.
std::string Deep(int levels, const std::string& inside = "") {
  return std::string(static_cast<std::size_t>(levels), '[') + inside + std::string(static_cast<std::size_t>(levels), ']');
}

// "[0,0,...]" of n elements.
std::string LongList(std::size_t n) {
  // n = 3 gives "[0,0,0]" and n = 0 gives "[]". For n of 1 or more the text is 2n + 1 characters
  // long.
  std::string s = "[";
  for (std::size_t i = 0; i < n; ++i) s += i ? ",0" : "0";
  return s + "]";
}

// n lists of m zeros each, in one list.
std::string ListOfLists(std::size_t n, std::size_t m) {
  // ListOfLists(2, 3) gives "[[0,0,0],[0,0,0]]". The case with 41 lists of 50,000 holds 2,050,000
  // zeros while each list stays under the 100,000 element limit, so only the limit on the whole
  // text can refuse it.
  std::string s = "[";
  for (std::size_t i = 0; i < n; ++i) s += (i ? "," : "") + LongList(m);
  return s + "]";
}

// {"m0": 0, "m1": 0, ...} of n distinct members, one a line after the opening brace, then more.
std::string ManyMembers(std::size_t n, const std::string& more) {
  std::string s = "{";
  // Each member ends in a comma, so more must hold at least one member or the object would close
  // on a trailing comma and fail as bad syntax instead.
  for (std::size_t i = 0; i < n; ++i) s += "\n\"m" + std::to_string(i) + "\": 0,";
  return s + "\n" + more + "}";
}

// 99,999 distinct scene names, then the first again.
std::string LongBuildList() {
  // The list comes to exactly 100,000 entries, which is not more than the 100,000 elements
  // allowed, so what gets reported is the repeated name. The pair is as far apart as the list
  // permits: S0 is both first and last.
  std::string s = R"({"scenes": [)";
  for (int i = 0; i < 99'999; ++i) s += "\"S" + std::to_string(i) + "\",";
  return s + "\"S0\"]}";
}

// A load whose detection volumes name each of 80,000 children, and one more that is not there.
std::string ManyReferences() {
  // References 0 to 79,999 each match a child, so the reader has to resolve all of them before it
  // meets the dangling one at index 80,000, the index the expected message carries.
  std::string refs, children;
  for (int i = 0; i < 80'000; ++i) {
    // A reference ends in a comma because the dangling one always follows it. A child puts its
    // comma in front instead, as nothing follows the last child.
    refs += R"({"ref": "C)" + std::to_string(i) + R"("},)";
    children += (i ? R"(,{"name": "C)" : R"({"name": "C)") + std::to_string(i) + R"("})";
  }
  return R"({"name": "Root", "components": [{"type": "Grabbable", "fields": {"colliders": [)" + refs +
         R"({"ref": "C80000"}]}}], "children": [)" + children + "]}";
}

std::string Template(const std::string& rest) { return R"({"name": "Root", )" + rest + "}"; }

// Several cases sit just beyond one limit and inside the others, so the expected fragment shows
// which check fired. 500 nested lists pass the depth limit of 512 and fail on their type, while
// 100,000 fail on depth. The layer 18446744073709551617 is 2^64 + 1, which would pass as layer 1
// if it wrapped to 64 bits. The wage 1e50 fits a double but not a float, while 3e9 fits a float
// and is refused by the range.
std::vector<HostileCase> Cases() {
  // Line numbers in the expected fragments come from the \n in each text, so reflowing a text
  // breaks its case. The rank tables have six lines except where the count itself is tested, so
  // that a wrong count is not the fault reported.
  return {
      // what                                   reader                text                                                                  expected
      {"deep nesting in a template",           Reader::Template,     Template(R"("tag": )" + Deep(100'000)),                                "line 1: lists and objects nest deeper than 512 levels"},
      {"deep but allowed value, wrong type",   Reader::Template,     Template(R"("tag": )" + Deep(500, "1")),                               "tag: expects a string, got a list of 1"},
      {"number past a double",                 Reader::Template,     "{\"name\": \"Root\",\n\"transform\": {\"position\": [1e999, 0, 0]}}", "line 2: number overflow parsing '1e999'"},
      {"negative number past a double",        Reader::Template,     Template(R"("layer": -1e999)"),                                        "number overflow parsing '-1e999'"},
      {"NaN",                                  Reader::Template,     Template(R"("transform": {"scale": [NaN, 1, 1]})"),                    "line 1, column 42: syntax error"},
      {"a long token cut in the message",      Reader::Template,     Template(R"("tag": ")" + std::string(1'000'000, 'a') + R"(\q")"),       "aaaaaaaa..."},
      {"Infinity",                             Reader::Template,     Template(R"("layer": Infinity)"),                                      "invalid literal"},
      {"a list of 200,000 elements",           Reader::Template,     Template(R"("children": )" + LongList(200'000)),                       "a list has more than 100000 elements"},
      {"2,050,000 values in lists of 50,000",  Reader::Template,     Template(R"("tag": )" + ListOfLists(41, 50'000)),                     "the text holds more than 2000000 values"},
      {"an object of 200,000 members",         Reader::Template,     ManyMembers(200'000, R"("name": "Root")"),                             "an object has more than 100000 members"},
      {"80,000 references among 80,000 children", Reader::Template, ManyReferences(),                                                  "colliders[80000]: Grabbable.colliders: dangling reference: no object 'C80000'"},
      {"a chain of forty template files",    Reader::Template,     Template(R"("children": [{"template": "Prefabs/Chain0"}])"),          "templates nest deeper than 32 files"},
      {"name of the wrong type",               Reader::Template,     R"({"name": 5})",                                                      "an object needs a \"name\""},
      {"layer of the wrong type",              Reader::Template,     Template(R"("layer": "3")"),                                           "expects a layer 0..31, got \"3\""},
      {"integer past 64 bits as a layer",      Reader::Template,     Template(R"("layer": 18446744073709551617)"),                          "expects a layer 0..31"},
      {"truncated scene",                      Reader::Scene,        "{\"scene\": \"Hostile\",\n\"objects\": [",                            "scenes/Hostile.json: malformed JSON: line 2"},
      {"scene objects of the wrong type",      Reader::Scene,        R"({"scene": "Hostile", "objects": {}})",                              "lists its objects"},
      {"number past a double in a scene",      Reader::Scene,        R"({"scene": "Hostile", "objects": [{"name": "A", "layer": 1e400}]})", "number overflow"},
      {"NaN in the build list",                Reader::BuildList,    R"({"scenes": ["Start", NaN]})",                                       "scenes/build.json: malformed JSON: line 1"},
      {"build list of the wrong type",         Reader::BuildList,    R"({"scenes": "Start"})",                                              "at least one scene"},
      {"scene name of the wrong type",         Reader::BuildList,    R"({"scenes": [5]})",                                                  "expects a scene name, got 5"},
      {"100,000 scenes, one twice",            Reader::BuildList,    LongBuildList(),                                                       "scene 'S0' is listed twice"},
      {"deep nesting in the physics settings", Reader::Physics,      R"({"ignore": )" + Deep(100'000) + "}",                                "nest deeper than 512 levels"},
      {"number past a double in a layer",      Reader::Physics,      R"({"ignoreAll": [1e999]})",                                           "number overflow"},
      {"ignoreAll of the wrong type",          Reader::Physics,      R"({"ignoreAll": "9"})",                                               "\"ignoreAll\" must be a list of layers"},
      {"a pair of the wrong shape",            Reader::Physics,      R"({"ignore": [[8, 10, 11]]})",                                        "holds [8,10,11], not a [layer, layer] pair"},
      {"a layer name for no layer",            Reader::Physics,      R"({"layers": {"40": "Far"}})",                                        "\"40\": \"Far\", not a layer number"},
      {"a layer name of the wrong type",       Reader::Physics,      R"({"layers": {"8": 8}})",                                             "\"8\": 8, not a layer number"},
      {"a member given twice",                 Reader::Physics,      "{\"ignoreAll\": [9],\n\"ignoreAll\": []}",                            "line 2: the member \"ignoreAll\" is given twice"},
      {"a comment of the wrong type",          Reader::Physics,      R"({"comment": ["x"]})",                                               "\"comment\" must be a string"},
      {"deep nesting in the localization",     Reader::Localization, R"({"items": )" + Deep(100'000) + "}",                                 "nest deeper than 512 levels"},
      {"NaN in the localization",              Reader::Localization, R"({"items": [{"Key": NaN}]})",                                        "line 1, column 20: syntax error"},
      {"items of the wrong type",              Reader::Localization, R"({"items": {"Key": "A"}})",                                          "{\"items\": [{\"Key\""},
      {"a text of the wrong type",             Reader::Localization, R"({"items": [{"Key": "A", "English": 1, "Spanish": "a"}]})",          "items[0].English: expects a string, got 1"},
      {"a key twice",                          Reader::Localization, R"({"items": [{"Key": "A", "English": "a", "Spanish": "a"}, {"Key": "A", "English": "b", "Spanish": "b"}]})", "items[1].Key: \"A\" is given to an earlier row too"},
      {"a member twice among 100,000",         Reader::Localization, ManyMembers(99'998, "\"m5\": 1, \"items\": []"),                       "line 100000: the member \"m5\" is given twice"},
      {"a wage past a float",                  Reader::RankTable,    "A,1\nB,1e50\nC,1\nD,1\nE,1\nF,1",                                     "line 2: the wage \"1e50\" is not a finite number"},
      {"a wage of NaN",                        Reader::RankTable,    "A,nan\nB,1\nC,1\nD,1\nE,1\nF,1",                                      "line 1: the wage \"nan\" is not a finite number"},
      {"a wage of 3e9",                        Reader::RankTable,    "A,1\nB,1\nC,3e9\nD,1\nE,1\nF,1",                                      "line 3: the wage 3e9 is not above 0 and at most 10000"},
      {"a negative wage",                      Reader::RankTable,    "A,1\nB,1\nC,1\nD,-18.5\nE,1\nF,1",                                    "line 4: the wage -18.5 is not above 0"},
      {"a wage of 0",                          Reader::RankTable,    "A,1\nB,1\nC,1\nD,1\nE,0\nF,1",                                        "line 5: the wage 0 is not above 0"},
      {"an empty table",                       Reader::RankTable,    "",                                                                    "the rank table has 0 lines"},
      {"five lines",                           Reader::RankTable,    "A,1\nB,1\nC,1\nD,1\nE,1",                                             "the rank table has 5 lines"},
      {"a rank without a title",               Reader::RankTable,    "A,1\n,2\nC,1\nD,1\nE,1\nF,1",                                         "line 2: the rank has no title"},
      {"a NUL in a title",                     Reader::RankTable,    std::string("A,1\nB\0B,2\nC,1\nD,1\nE,1\nF,1", 25),                "line 2: the title holds a control character"},
      {"more than a title and a wage",         Reader::RankTable,    "A,1\nB,2,3\nC,1\nD,1\nE,1\nF,1",                                      "line 2: the line holds more than"},
      {"number past a double in an ad",        Reader::AdRecords,    "[\n{\"adid\": 1e999}]",                                               "not valid JSON: line 2"},
      {"deep nesting in the ads",              Reader::AdRecords,    Deep(100'000),                                                         "nested deeper"},
      {"an ad member of the wrong type",       Reader::AdRecords,    R"([{"adid": "a", "Text": ["x"]}])",                                   "member \"Text\" of an ad record must be a string"},
  };
}

// One fixture serves the whole table, because the single test loops over the cases. Files written
// for one case stay on disk for the next, and a later case of the same reader overwrites them.
class HostileContentTest : public ::testing::Test {
 protected:
  // The order matters: types are registered before a template names a component such as Grabbable,
  // the folders exist before Write needs them, and the root is set once the chain files are in
  // place. The process id in the folder name keeps test processes running side by side apart.
  HostileContentTest() {
    RegisterGameTypes();
    root_ = fs::temp_directory_path() / ("jib-hostile-" + std::to_string(::getpid()));
    // Process ids are reused, so a folder left by an earlier run could be in the way. Removing a
    // path that does not exist is no error.
    fs::remove_all(root_);
    // Opening an output file does not create its folder, so both must exist before the first
    // Write.
    fs::create_directories(root_ / "scenes");
    fs::create_directories(root_ / "Prefabs");
    // Forty template files, each an instance of the next.
    for (int i = 0; i < 40; ++i)
      Write("Prefabs/Chain" + std::to_string(i) + ".json",
            R"({"name": "Link", "children": [{"template": "Prefabs/Chain)" + std::to_string(i + 1) + R"("}]})");
    // The chain ends in a real file, so a reader without a depth limit would load it whole. The
    // refusal can therefore come only from the limit of 32 files, not from a missing template.
    Write("Prefabs/Chain40.json", R"({"name": "End"})");
    host::Resources::SetRoot(root_);
  }
  // Resources is reached without an object, so its state is not tied to the life of the fixture.
  // It is cleared while the folder still exists.
  ~HostileContentTest() override {
    host::Resources::Clear();
    fs::remove_all(root_);
  }

  // Binary mode keeps line ends and odd bytes exactly as the case gives them. Opening truncates,
  // so nothing of an earlier, longer text remains, and the temporary stream closes at the end of
  // the statement, before a reader opens the file.
  void Write(const std::string& relative, const std::string& text) const {
    std::ofstream(root_ / relative, std::ios::binary) << text;
  }

  // What the reader says of text, every message on a line of its own; refused says whether it
  // turned the text down as a whole.
  std::string Read(const HostileCase& c, bool& refused) const {
    // Readers report in two ways: the template, scene and build list readers fill errors, and the
    // others put their messages straight into said. Both end up in the returned string.
    std::vector<host::ContentError> errors;
    std::string said;
    switch (c.reader) {
      case Reader::Template: {
        // Each template case gets a runtime of its own, so objects from one case cannot affect the
        // next.
        host::Runtime rt;
        // The text goes in directly and is not written to disk; the path only tells the reader
        // what to call it. A null result is the refusal.
        refused = host::BuildTemplateFromText(c.text, "Prefabs/Hostile.json", rt.assetScene(), errors) == nullptr;
        break;
      }
      case Reader::Scene: {
        // The scene reader takes a path, not text, so the file must be written first. The path is
        // passed without ".json", which the message adds back.
        Write("scenes/Hostile.json", c.text);
        host::Runtime rt;
        // The scene holds a pointer to the runtime, so it is declared after it and destroyed
        // before it.
        host::Scene staged(&rt, "Hostile", -1, host::Scene::Kind::Asset);
        refused = !host::BuildScene("scenes/Hostile", staged, errors, "Hostile");
        break;
      }
      case Reader::BuildList:
        // ReadBuildList takes no text or path; it finds this file through the root set in the
        // constructor.
        Write("scenes/build.json", c.text);
        refused = !host::ReadBuildList(errors).has_value();
        break;
      case Reader::Physics: {
        host::CollisionMatrix m;
        refused = !m.Parse(c.text, said);
        break;
      }
      case Reader::Localization: {
        // The game's reader may take a table the check refuses; the check must name the fault.
        for (const std::string& p : Tavrel::Lumbrix::LocalizationData::Problems(c.text)) said += p + "\n";
        // There is no separate verdict here, so a message is the refusal. The expected fragment is
        // then what tells the right complaint from a wrong one.
        refused = !said.empty();
        break;
      }
      case Reader::RankTable:
        for (const std::string& p : PlayerData::RankTableProblems(c.text)) said += p + "\n";
        refused = !said.empty();
        break;
      case Reader::AdRecords: {
        const Tavrel::Lumbrix::AdRecordBatch batch = Tavrel::Lumbrix::ParseAdRecords(c.text);
        for (const std::string& p : batch.problems) said += p + "\n";
        // Refused means no record came through. Each ad text holds at most one record, so a single
        // bad one must leave the batch empty.
        refused = batch.records.empty();
        break;
      }
    }
    // For readers that do not fill errors this loop adds nothing.
    for (const host::ContentError& e : errors) said += e.ToString() + "\n";
    return said;
  }

  fs::path root_;
};

// The checks are EXPECT, not ASSERT, so one failing case does not hide the ones after it.
TEST_F(HostileContentTest, EachReaderRefusesHostileTextNamingWhatIsWrong) {
  for (const HostileCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    // If Read throws, refused is still false and said still empty, so the case fails on all three
    // checks and not just on the exception.
    bool refused = false;
    std::string said;
    EXPECT_NO_THROW(said = Read(c, refused));
    EXPECT_TRUE(refused);
    // Only a fragment is compared, so the wording around it may change. The output on failure is
    // cut to 2,000 characters because a reader's messages could be very long.
    EXPECT_NE(said.find(c.expected), std::string::npos) << said.substr(0, 2000);
  }
}

}  // namespace
