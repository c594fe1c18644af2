// Reading the translation table from text, with no runtime: odd and broken files, and the table
// the game ships.
#include <gtest/gtest.h>

#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/ui/Utf8.h"
#include "kit/localization/TLXLocalizationManager.h"
#include "tests/support/RuntimeFixture.h"

namespace {

using host::LogLevel;
using Table = Tavrel::Lumbrix::TLXLocalizationManager::Table;
using Tavrel::Lumbrix::TLXLocalizationManager;

// The second argument is the name that error lines carry, which the broken-text test looks for.
Table Read(const std::string& text) { return TLXLocalizationManager::ReadTable(text, "TLXLocalizationFile"); }

TEST(LocalizationTableTest, RowsAreReadByMemberNameAndOddRowsDoNotSpoilTheRest) {
  host::LogCapture log;
  // Members such as "version" and "Note" are ignored. Three rows are dropped with a warning each:
  // the one with a lower-case "key", the one whose key is the number 7, and the bare string. The
  // other four stay, which gives the count of 4.
  const Table table = Read(R"({"version": 2, "items": [
    {"Key": "Continue", "English": "Continue", "Spanish": "Continuar", "Note": "badge pop-up"},
    {"Key": "NoSpanish", "English": "Loading..."},
    {"Key": "Numbers", "English": 12, "Spanish": null},
    {"key": "lower-case member name", "English": "x", "Spanish": "y"},
    {"Key": 7, "English": "x", "Spanish": "y"},
    "not a row",
    {"Key": "", "English": "empty key", "Spanish": "clave vacía"}]})");
  // Index 0 holds English and index 1 Spanish. A text that is absent, a number or null becomes an
  // empty string, and an empty key is still a key.
  const Table expected = {
      {"Continue", {"Continue", "Continuar"}},
      {"NoSpanish", {"Loading...", ""}},
      {"Numbers", {"", ""}},
      {"", {"empty key", "clave vacía"}},
  };
  EXPECT_EQ(table, expected);
  EXPECT_EQ(log.Count(LogLevel::Warning), 3) << "one per row that has no text key";
  EXPECT_TRUE(log.Has(LogLevel::Info, "Data loaded, dictionary contains: 4 entries"));
}

TEST(LocalizationTableTest, AKeyTwiceKeepsItsFirstRowAndCountsOnce) {
  host::LogCapture log;
  // Three rows give two entries: the second "Continue" is dropped, while "continue" differs in
  // case and is a key of its own.
  const Table table = Read(R"({"items": [
    {"Key": "Continue", "English": "Continue", "Spanish": "Continuar"},
    {"Key": "Continue", "English": "Go on", "Spanish": "Sigue"},
    {"Key": "continue", "English": "other key", "Spanish": "otra clave"}]})");
  EXPECT_EQ(table.at("Continue"), (std::vector<std::string>{"Continue", "Continuar"}));
  EXPECT_EQ(table.at("continue"), (std::vector<std::string>{"other key", "otra clave"}));
  const std::vector<host::LogLine> lines = log.Lines();
  std::vector<std::string> errors;
  // Only the error lines are kept, in logging order, because the informational count line is in
  // the same capture.
  for (const host::LogLine& line : lines)
    if (line.level == LogLevel::Error) errors.push_back(line.text);
  // Fatal on a mismatch, since the next lines index both elements.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Continue") << "the key first, then what went wrong";
  EXPECT_NE(errors[1].find("same key"), std::string::npos) << errors[1];
  EXPECT_TRUE(log.Has(LogLevel::Info, "Data loaded, dictionary contains: 2 entries"));
}

TEST(LocalizationTableTest, TextThatIsNoTableGivesAnEmptyTableAndAnError) {
  // The brackets balance, so this tests depth as well as shape: a parser that recurses once per
  // level could run out of stack here.
  std::string deep(100000, '[');
  deep += std::string(100000, ']');
  // Each text fails differently: no JSON, an array as root, "items" as an object, a cut-off row, a
  // lone UTF-8 lead byte, text after a complete object, and extreme nesting. The NUL is appended
  // to a std::string so that it becomes part of the text instead of ending it.
  const std::string cases[] = {
      "not json",
      R"([{"Key": "Continue"}])",
      R"({"items": {"Key": "Continue"}})",
      R"({"items": [{"Key": "Continue", "English": "Continue")",  // cut off
      "{\"items\": [{\"Key\": \"C\xc3\", \"English\": \"x\"}]}",  // not UTF-8
      std::string(R"({"items": []})") + '\0' + "junk",
      deep,
  };
  for (const std::string& text : cases) {
    host::LogCapture log;
    EXPECT_TRUE(Read(text).empty()) << text.substr(0, 60);
    EXPECT_TRUE(log.HasFragment(LogLevel::Error, "TLXLocalizationFile")) << text.substr(0, 60);
  }
  // A fresh capture, so the zero-entry line can only come from this read.
  host::LogCapture log;
  EXPECT_TRUE(Read("{}").empty());
  EXPECT_TRUE(log.Has(LogLevel::Info, "Data loaded, dictionary contains: 0 entries")) << "an object without items is an empty table";
}

// The table the game ships, as the content folder of the build holds it.
class ShippedTableTest : public ::testing::Test {
 protected:
  // The previous root is saved before the body replaces it, and the destructor puts it back after
  // clearing the resources loaded from the shipped folder.
  ShippedTableTest() : previousRoot_(host::Resources::Root()) { host::Resources::SetRoot(jibtest::ContentDir()); }
  ~ShippedTableTest() override {
    host::Resources::Clear();
    host::Resources::SetRoot(previousRoot_);
  }
  std::filesystem::path previousRoot_;
};

TEST_F(ShippedTableTest, EveryRowIsReadCleanlyInBothLanguages) {
  const host::AssetRef<host::TextAsset> file = host::Resources::LoadText("TLXLocalizationFile");
  ASSERT_TRUE(file);
  // The capture starts after the file is loaded, so the zero counts below speak of ReadTable
  // alone.
  host::LogCapture log;
  const Table table = TLXLocalizationManager::ReadTable(file->text, "TLXLocalizationFile");
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  ASSERT_FALSE(table.empty());

  for (const auto& [key, texts] : table) {
    // Fatal, because the checks below index both texts.
    ASSERT_EQ(texts.size(), 2u) << key;
    EXPECT_FALSE(texts[0].empty()) << key << ": an empty text would leave a label's placeholder on show";
    EXPECT_FALSE(texts[1].empty()) << key;
    EXPECT_TRUE(host::IsValidUtf8(texts[1])) << key;
    // Only the two e-mail texts get the address put in; a marker anywhere else would show as is.
    const bool email = key == "Email1" || key == "Email2";
    // The comparison works both ways: an e-mail key fails if either language lacks the marker, and
    // any other key fails if either language has it.
    for (const std::string& text : texts)
      EXPECT_EQ(text.find("{address}") != std::string::npos, email) << key << ": " << text;
  }
  // The badge pop-up's continue control and the sign-in button are among the kit's texts.
  for (const char* key : {"Continue", "SignIn", "SignOut", "Loading", "Email1", "Email2"})
    EXPECT_TRUE(table.count(key)) << key;
  EXPECT_EQ(table.at("Continue")[1], "Continuar");
}

}  // namespace
