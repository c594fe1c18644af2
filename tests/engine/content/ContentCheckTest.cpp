// The content checker over a small fixture folder (tests/content-fixtures/check): a good scene and
// template, a broken template, a broken object tree outside the known folders, a JSON file that
// is no object tree; and the hook for game rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/content/ContentCheck.h"
#include "engine/content/Resources.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "tests/engine/content/ContentProbes.h"

namespace {

using host::ContentError;

// Two tests compare against the findings in this folder, so a broken file added to it changes the
// expected list in the first and the count in the second.
std::filesystem::path CheckRoot() { return contenttest::FixtureRoot() / "check"; }

// file | object path | field, sorted: the checker's findings without their wording.
std::vector<std::string> Where(const std::vector<ContentError>& errors) {
  std::vector<std::string> out;
  for (const ContentError& e : errors) out.push_back(e.file + " | " + e.objectPath + " | " + e.field);
  // Sorted so that the expected lists do not depend on the order in which the checker visits
  // files.
  std::sort(out.begin(), out.end());
  return out;
}

std::string Dump(const std::vector<ContentError>& errors) {
  std::string out;
  for (const ContentError& e : errors) out += "  " + e.ToString() + "\n";
  return out;
}

class ContentCheckTest : public ::testing::Test {
 protected:
  ContentCheckTest() {
    contenttest::RegisterProbes();
    // A root that differs from the folder being checked shows that the checker reads the folder it
    // is given and then restores the caller's root.
    host::Resources::SetRoot("somewhere-else");
  }
  ~ContentCheckTest() override {
    // A rule stays registered after the check that used it. The one below captures a test's local
    // by reference, so it must be gone before another test runs the checker.
    host::ClearContentRules();
    host::Resources::Clear();
  }
};

TEST_F(ContentCheckTest, FindsEveryBrokenFileAndOnlyThose) {
  const std::vector<ContentError> errors = host::CheckAllContent(CheckRoot());
  // Broken.json contributes two findings, so its first error does not hide the second. The JSON
  // file that is no object tree contributes none.
  EXPECT_EQ(Where(errors), (std::vector<std::string>{
                               "Misc/Gadget.json | Gadget | components[0].type",
                               "Prefabs/Broken.json | Broken | components[0].fields.coutn",
                               "Prefabs/Broken.json | Broken | components[0].fields.target",
                           }))
      << Dump(errors);
  EXPECT_EQ(host::Resources::Root(), "somewhere-else") << "the resource root is put back";
  EXPECT_EQ(host::Runtime::Current(), nullptr) << "its runtimes are gone";
}

TEST_F(ContentCheckTest, GameRulesRunOnEveryRootThatLoadedCleanly) {
  // A multiset, so a root handed to the rule twice would show up as a duplicate instead of
  // collapsing into one entry.
  std::multiset<std::string> seen;
  host::AddContentRule([&](const std::string& file, host::Object& root, std::vector<ContentError>& out) {
    seen.insert(file + " " + root.name);
    if (root.tag == "Forbidden") out.push_back({file, root.name, "tag", "the tag Forbidden is not for content"});
  });
  const std::vector<ContentError> errors = host::CheckAllContent(CheckRoot());
  // Broken and Gadget are absent because their files failed to load. Good.json appears twice, once
  // for each of its roots.
  EXPECT_EQ(seen, (std::multiset<std::string>{"Prefabs/Fine.json Fine", "scenes/Good.json Post", "scenes/Good.json Yard"}));
  const std::vector<std::string> where = Where(errors);
  for (const char* expected : {"Prefabs/Fine.json | Fine | tag", "scenes/Good.json | Post | tag"})
    EXPECT_NE(std::find(where.begin(), where.end(), expected), where.end()) << expected << "\n" << Dump(errors);
  // Three load errors from the fixture folder plus the two tags refused by the rule.
  EXPECT_EQ(where.size(), 5u) << Dump(errors);
}

TEST_F(ContentCheckTest, ListedScenesWithoutFilesAndBadFilesAnywhereAreReported) {
  contenttest::TempContent content("check");
  // Start is listed first but gets no file, hence the error at scenes[0]. Test has one and passes.
  content.Write("scenes/build.json", R"({"scenes": ["Start", "Test"]})");
  content.Write("scenes/Test.json", R"({"scene": "Test", "objects": [{"name": "Only"}]})");
  // Absent from the build list, yet still checked: the scene name inside must match the file's,
  // and Elsewhere is not Stray.
  content.Write("scenes/Stray.json", R"({"scene": "Elsewhere", "objects": []})");
  // The text breaks off after a comma, so there is no tree to point into: object path and field
  // stay empty in the finding.
  content.Write("TLXLocalizationFile.json", R"({"en": {"hi": "Hello"}, )");
  const std::vector<ContentError> errors = host::CheckAllContent(content.root());
  EXPECT_EQ(Where(errors), (std::vector<std::string>{
                               "TLXLocalizationFile.json |  | ",
                               "scenes/Stray.json |  | scene",
                               "scenes/build.json |  | scenes[0]",
                           }))
      << Dump(errors);
}

// A PNG whose header and chunks are whole but whose compressed data is no zlib stream: a game run
// loads it and reports it at its first draw; the check decodes it and fails the file naming it.
std::string PngWithBrokenData() {
  // A chunk is a four-byte big-endian length, the type, the data and a checksum. The length counts
  // the data alone: the 13-byte header is written as 00 00 00 0D.
  auto chunk = [](std::string_view type, std::string_view data) {
    std::string out;
    for (int shift : {24, 16, 8, 0}) out += static_cast<char>((data.size() >> shift) & 0xFF);
    out += type;
    out += data;
    out += std::string(4, '\0');  // the checksum, which decoders skip
    return out;
  };
  // 2 x 2, 8 bits, RGBA, no interlace.
  const std::string header("\0\0\0\x02\0\0\0\x02\x08\x06\0\0\0", 13);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", "\xFF\xFF not zlib") + chunk("IEND", "");
}

TEST_F(ContentCheckTest, APictureThatDoesNotDecodeFailsTheFilesNamingIt) {
  contenttest::TempContent content("check");
  content.Write("scenes/build.json", R"({"scenes": ["Start"]})");
  content.Write("scenes/Start.json", R"({"scene": "Start", "objects": [{"name": "Only"}]})");
  content.Write("Prefabs/Sign.json",
                R"({"name": "Sign", "components": [{"type": "Gauge", "fields": {"picture": {"resource": "Sprites/Broken"}}}]})");
  content.Write("Sprites/Broken.png", PngWithBrokenData());
  // The error is filed under the template's field that names the picture, not under the PNG
  // itself.
  const std::vector<ContentError> errors = host::CheckAllContent(content.root());
  EXPECT_EQ(Where(errors), (std::vector<std::string>{"Prefabs/Sign.json | Sign | components[0].fields.picture"}))
      << Dump(errors);
  EXPECT_EQ(host::Resources::GetPictureDecoding(), host::Resources::PictureDecoding::OnFirstUse)
      << "a game run after the check still decodes on first use";
}

TEST_F(ContentCheckTest, RefusesToRunBesideALiveRuntime) {
  host::Runtime runtime;
  // The refusal is one error in the returned list, without any of the folder's own findings, and
  // the caller's runtime stays current.
  const std::vector<ContentError> errors = host::CheckAllContent(CheckRoot());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].message.find("runtime"), std::string::npos);
  EXPECT_EQ(host::Runtime::Current(), &runtime);
}

}  // namespace
