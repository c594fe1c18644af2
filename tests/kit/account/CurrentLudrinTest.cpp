// The signed-in player's record over a real SQLite store: sign-in from the platform's user data,
// the one-time hand-over of a device's anonymous progress, sign-out, and what never reaches the log.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GlobalData.h"
#include "game/ProgressKeys.h"
#include "kit/CurrentLudrin.h"
#include "tests/support/PrefsFixture.h"
#include "tests/support/GameFixture.h"
#include "tests/support/SqliteKillPoints.h"

namespace {

using host::LogLevel;
using Store = std::map<std::string, host::PrefsStore::Value>;
using Tavrel::Lumbrix::CurrentLudrin;

std::string UserJson(const std::string& luid, const std::string& email = "ana.lopez@example.com") {
  return R"({"data": {"email": ")" + email + R"(", "firstName": "Ana", "lastName": "López", "zipCode": "28013", "luid": ")" +
         luid + R"("}, "status": 10600})";
}

// Every key of a player's progress with the values a fresh device gives the player on the claim.
Store FreshPlayerKeys(const std::string& luid) {
  Store keys;
  keys[ProgressKeys::ApprenticeLevelsCompleted(luid)] = 0;
  keys[ProgressKeys::MasterLevelsCompleted(luid)] = 0;
  keys[ProgressKeys::GameMastered(luid)] = 0;
  keys[ProgressKeys::TotalEarnings(luid)] = 0;
  keys[ProgressKeys::CurrentRank(luid)] = 0;
  for (const std::string& level : GlobalData::allLevels()) {
    keys[ProgressKeys::Status(level, luid)] = std::string();
    keys[ProgressKeys::Damage(level, luid)] = std::string();
    keys[ProgressKeys::Time(level, luid)] = std::string();
    keys[ProgressKeys::Mastered(level, luid)] = std::string();
    keys[ProgressKeys::Ranked(level, luid)] = std::string();
  }
  keys[ProgressKeys::Level7Achieved(luid)] = std::string();
  return keys;
}

// A store file in a temporary folder, installed as the process-wide store, and the game's level
// catalogue installed as the hand-over's level list, as the game wires it at start-up.
class CurrentLudrinTest : public ::testing::Test {
 protected:
  CurrentLudrinTest() {
    jibtest::ResetProcessState();
    host::InstallPrefs(std::make_unique<host::PrefsStore>(folder_.StorePath()));
    CurrentLudrin::SetLevelCatalogue([] { return GlobalData::allLevels(); });
  }
  ~CurrentLudrinTest() override {
    host::InstallPrefs(nullptr);
    jibtest::ResetProcessState();
  }

  host::PrefsStore& prefs() { return host::Prefs(); }
  static const std::string& LastLevel() { return GlobalData::allLevels().back(); }
  Store All() { return prefs().All(); }

  // Anonymous progress of a player who has played a few levels without signing in, beside the
  // device's own settings.
  void PlantAnonymousProgress() {
    prefs().SetInt(ProgressKeys::ApprenticeLevelsCompleted(""), 1);
    prefs().SetInt(ProgressKeys::TotalEarnings(""), 48250);
    prefs().SetInt(ProgressKeys::CurrentRank(""), 3);
    prefs().SetString(ProgressKeys::Status("Level1", ""), "beaten");
    prefs().SetString(ProgressKeys::Damage("Level1", ""), "complete");
    prefs().SetString(ProgressKeys::Time("Level1", ""), "complete");
    prefs().SetString(ProgressKeys::Mastered("Level1", ""), "complete");
    prefs().SetString(ProgressKeys::Ranked("Level1", ""), "TRUE");
    prefs().SetString(ProgressKeys::Status("Level2", ""), "available");
    prefs().SetString(ProgressKeys::Status(LastLevel(), ""), "beaten");
    prefs().SetString(ProgressKeys::Status("Level29", ""), "beaten");  // not a catalogue level
    prefs().SetString(ProgressKeys::Level7Achieved(""), "yes");
    prefs().SetInt(ProgressKeys::kMuted, 1);
    prefs().SetInt(ProgressKeys::kCurrentCamera, 2);
    prefs().SetString(ProgressKeys::kUuid, "install-id");
  }

  jibtest::PrefsFixture folder_;
};

TEST_F(CurrentLudrinTest, FirstSignInHandsTheDevicesProgressToThePlayerAndResetsTheAnonymousKeys) {
  PlantAnonymousProgress();
  ASSERT_TRUE(CurrentLudrin::ParseUserData(UserJson("ab12")));
  EXPECT_EQ(CurrentLudrin::luid, "ab12");

  Store expected = FreshPlayerKeys("ab12");
  expected[ProgressKeys::ApprenticeLevelsCompleted("ab12")] = 1;
  expected[ProgressKeys::TotalEarnings("ab12")] = 48250;
  expected[ProgressKeys::CurrentRank("ab12")] = 3;
  expected[ProgressKeys::Status("Level1", "ab12")] = std::string("beaten");
  expected[ProgressKeys::Damage("Level1", "ab12")] = std::string("complete");
  expected[ProgressKeys::Time("Level1", "ab12")] = std::string("complete");
  expected[ProgressKeys::Mastered("Level1", "ab12")] = std::string("complete");
  expected[ProgressKeys::Ranked("Level1", "ab12")] = std::string("TRUE");
  expected[ProgressKeys::Status("Level2", "ab12")] = std::string("available");
  expected[ProgressKeys::Status(LastLevel(), "ab12")] = std::string("beaten");
  expected[ProgressKeys::Level7Achieved("ab12")] = std::string("yes");
  // The anonymous flags, earnings and rank read 0; its level texts are gone.
  expected[ProgressKeys::ApprenticeLevelsCompleted("")] = 0;
  expected[ProgressKeys::MasterLevelsCompleted("")] = 0;
  expected[ProgressKeys::GameMastered("")] = 0;
  expected[ProgressKeys::TotalEarnings("")] = 0;
  expected[ProgressKeys::CurrentRank("")] = 0;
  // A level outside the catalogue and the device settings are neither copied nor reset.
  expected[ProgressKeys::Status("Level29", "")] = std::string("beaten");
  expected[std::string(ProgressKeys::kMuted)] = 1;
  expected[std::string(ProgressKeys::kCurrentCamera)] = 2;
  expected[std::string(ProgressKeys::kUuid)] = std::string("install-id");
  EXPECT_EQ(All(), expected);
  EXPECT_FALSE(CurrentLudrin::FirstLogin());

  // The hand-over is in the file, not only in memory.
  host::InstallPrefs(std::make_unique<host::PrefsStore>(folder_.StorePath()));
  EXPECT_EQ(All(), expected);
}

TEST_F(CurrentLudrinTest, AKillAnywhereInTheHandOverLeavesItMadeInFullOrNotAtAll) {
  const auto install = [this] { host::InstallPrefs(std::make_unique<host::PrefsStore>(folder_.StorePath())); };
  const auto signIn = [] {
    CurrentLudrin::ClearLudrin();
    return CurrentLudrin::ParseUserData(UserJson("ab12"));
  };
  PlantAnonymousProgress();
  const Store before = All();
  ASSERT_TRUE(signIn());
  const Store after = All();

  const jibtest::KillRunResult result = jibtest::KillAtEveryPoint({
      .prepare =
          [&] {
            host::InstallPrefs(nullptr);  // no connection may cross the fork
            for (const char* file : {"prefs.sqlite3", "prefs.sqlite3-wal", "prefs.sqlite3-shm"})
              std::filesystem::remove(folder_.StorePath(file));
            install();
            PlantAnonymousProgress();
            host::InstallPrefs(nullptr);
          },
      .openInChild =
          [&] {
            install();
            return host::Prefs().persistent();
          },
      .work = [&] { (void)signIn(); },
      .inspect =
          [&](int point, bool killed) {
            SCOPED_TRACE("kill point " + std::to_string(point));
            install();
            const Store left = All();
            if (killed) EXPECT_TRUE(left == before || left == after) << "the hand-over was left half made";
            else EXPECT_EQ(left, after);
            // The next sign-in finds the hand-over made, or makes it in full.
            ASSERT_TRUE(signIn());
            EXPECT_EQ(All(), after);
            host::InstallPrefs(nullptr);
          },
  });
  EXPECT_EQ(result.error, "");
  EXPECT_GT(result.kills, 0);
}

TEST_F(CurrentLudrinTest, FirstSignInOnAFreshDeviceCreatesThePlayersKeysEmpty) {
  EXPECT_TRUE(CurrentLudrin::FirstLogin()) << "nobody is signed in and no badge key exists";
  ASSERT_TRUE(CurrentLudrin::ParseUserData(UserJson("zz9")));

  Store expected = FreshPlayerKeys("zz9");
  for (const auto& key : {ProgressKeys::ApprenticeLevelsCompleted(""), ProgressKeys::MasterLevelsCompleted(""),
                          ProgressKeys::GameMastered(""), ProgressKeys::TotalEarnings(""), ProgressKeys::CurrentRank("")})
    expected[key] = 0;
  EXPECT_EQ(All(), expected);
  EXPECT_FALSE(CurrentLudrin::FirstLogin()) << "the player's three badge keys exist now";
}

TEST_F(CurrentLudrinTest, ALaterSignInOfTheSamePlayerCopiesNothing) {
  PlantAnonymousProgress();
  ASSERT_TRUE(CurrentLudrin::ParseUserData(UserJson("ab12")));
  CurrentLudrin::ClearLudrin();

  // Played on without signing in, then signed in again.
  prefs().SetString(ProgressKeys::Status("Level4", ""), "beaten");
  prefs().SetInt(ProgressKeys::TotalEarnings(""), 900);
  prefs().SetInt(ProgressKeys::GameMastered(""), 1);
  const Store before = All();
  ASSERT_TRUE(CurrentLudrin::ParseUserData(UserJson("ab12")));
  EXPECT_EQ(All(), before);

  // Another player's first sign-in on the same device still gets what was played since.
  ASSERT_TRUE(CurrentLudrin::ParseUserData(UserJson("cd34")));
  EXPECT_EQ(prefs().GetString(ProgressKeys::Status("Level4", "cd34")), "beaten");
  EXPECT_EQ(prefs().GetInt(ProgressKeys::TotalEarnings("cd34")), 900);
  EXPECT_EQ(prefs().GetInt(ProgressKeys::TotalEarnings("ab12")), 48250);
}

TEST_F(CurrentLudrinTest, ASignInWithoutAPlayerIdLeavesProgressUntouched) {
  struct Case {
    const char* what;
    const char* json;
  };
  const Case cases[] = {
      {"no luid", R"({"data": {"email": "x@example.com", "firstName": "Xena"}})"},
      {"empty luid", R"({"data": {"email": "x@example.com", "firstName": "Xena", "luid": ""}})"},
      {"null luid", R"({"data": {"email": "x@example.com", "firstName": "Xena", "luid": null}})"},
  };
  PlantAnonymousProgress();
  const Store before = All();
  for (const Case& c : cases) {
    CurrentLudrin::Reset();
    ASSERT_TRUE(CurrentLudrin::ParseUserData(c.json)) << c.what;
    EXPECT_EQ(All(), before) << c.what;
    EXPECT_EQ(CurrentLudrin::luid, "") << c.what;
    // The members it has are still taken; the missing ones read as no text.
    EXPECT_EQ(CurrentLudrin::emailAddr, "x@example.com") << c.what;
    EXPECT_EQ(CurrentLudrin::firstName, "Xena") << c.what;
    EXPECT_EQ(CurrentLudrin::lastName, "") << c.what;
    EXPECT_EQ(CurrentLudrin::zipCode, "") << c.what;
  }
}

TEST_F(CurrentLudrinTest, UserDataFillsTheRecordAndSignOutEmptiesIt) {
  CurrentLudrin::zipCodeLocServ = "08001";
  ASSERT_TRUE(CurrentLudrin::ParseUserData(
      R"({"data": {"email": "ana@example.com", "firstName": "Ana", "lastName": "López", "zipCode": "28013",
                   "luid": "ab12", "avatar": {"url": "x"}}, "extra": [1, 2]})"));
  EXPECT_EQ(CurrentLudrin::emailAddr, "ana@example.com");
  EXPECT_EQ(CurrentLudrin::firstName, "Ana");
  EXPECT_EQ(CurrentLudrin::lastName, "López");
  EXPECT_EQ(CurrentLudrin::zipCode, "28013");
  EXPECT_EQ(CurrentLudrin::GetLuid(), "ab12");
  EXPECT_EQ(ProgressKeys::Status("Level1"), "ab12Level1-Status");

  EXPECT_EQ(CurrentLudrin::GetZipCode(), "28013");
  EXPECT_EQ(CurrentLudrin::zipCodeLocServ, "");
  CurrentLudrin::zipCodeLocServ = "08001";

  CurrentLudrin::ClearLudrin();
  EXPECT_EQ(CurrentLudrin::emailAddr, "");
  EXPECT_EQ(CurrentLudrin::firstName, "");
  EXPECT_EQ(CurrentLudrin::lastName, "");
  EXPECT_EQ(CurrentLudrin::zipCode, "");
  EXPECT_EQ(CurrentLudrin::GetLuid(), "");
  EXPECT_EQ(CurrentLudrin::zipCodeLocServ, "08001") << "sign-out leaves the second postal code alone";
  EXPECT_EQ(ProgressKeys::Status("Level1"), "Level1-Status") << "the keys are unprefixed again";
  EXPECT_EQ(CurrentLudrin::GetInitials(), "");

  CurrentLudrin::Reset();
  EXPECT_EQ(CurrentLudrin::zipCodeLocServ, "");
}

TEST_F(CurrentLudrinTest, InitialsAreTheUpperCasedFirstLettersOfTheNamesGiven) {
  struct Case {
    const char* first;
    const char* last;
    const char* initials;
  };
  const Case cases[] = {
      // first      last        initials
      {"ana", "lópez", "AL"},
      {"Ana", "", "A"},
      {"", "smith", "S"},
      {"", "", ""},
      {"élodie", "ñúñez", "ÉÑ"},  // a letter outside ASCII is upper-cased whole, not byte by byte
      {"Zoë", "o'Brien", "ZO"},
      {"7even", "ß", "7ß"},  // no single upper-case letter exists for ß
      {"ωmega", "жуков", "ΩЖ"},
  };
  for (const Case& c : cases) {
    CurrentLudrin::firstName = c.first;
    CurrentLudrin::lastName = c.last;
    EXPECT_EQ(CurrentLudrin::GetInitials(), c.initials) << c.first << " " << c.last;
  }
}

TEST_F(CurrentLudrinTest, MalformedUserDataIsRefusedAndChangesNothing) {
  ASSERT_TRUE(CurrentLudrin::ParseUserData(UserJson("ab12")));
  prefs().SetString(ProgressKeys::Status("Level1", ""), "beaten");
  const Store before = All();

  std::string deep(100000, '[');
  deep += std::string(100000, ']');
  const std::string cases[] = {
      "",
      "not json at all",
      R"({"data": {"email": "bob@example.com", "luid": "cd)",  // cut off
      R"([{"data": {"luid": "cd34"}}])",
      R"({"data": "cd34"})",
      R"({"data": [{"luid": "cd34"}]})",
      R"({"profile": {"luid": "cd34"}})",
      "{\"data\": {\"luid\": \"c\xff\xfe\"}}",  // not UTF-8
      std::string(R"({"data": {"luid": "cd34"}})") + '\0' + "trailing",
      deep,
      // A player id that is not a text, or that could split a key or a log line.
      R"({"data": {"email": "bob@example.com", "luid": 4711}})",
      R"({"data": {"email": "bob@example.com", "luid": true}})",
      R"({"data": {"email": "bob@example.com", "luid": ["cd34"]}})",
      R"({"data": {"email": "bob@example.com", "luid": {"id": "cd34"}}})",
      R"({"data": {"email": "bob@example.com", "luid": "cd\u0000"}})",
      R"({"data": {"email": "bob@example.com", "luid": "cd\n[error] forged"}})",
      R"({"data": {"email": "bob@example.com", "luid": "cd\r"}})",
      R"({"data": {"email": "bob@example.com", "luid": "\u001b[2Jcd"}})",
      R"({"data": {"email": "bob@example.com", "luid": "cd\u007f"}})",
      R"({"data": {"email": "bob@example.com", "luid": "cd\u0085"}})",
      "{\"data\": {\"email\": \"bob@example.com\", \"luid\": \"cd\xc2\x9b\"}}",  // raw C1, valid JSON
      R"({"data": {"email": "bob@example.com", "luid": "cd\u2028"}})",
  };
  for (const std::string& text : cases) {
    host::LogCapture log;
    EXPECT_FALSE(CurrentLudrin::ParseUserData(text)) << text.substr(0, 60);
    EXPECT_TRUE(log.HasFragment(LogLevel::Warning, "user data refused")) << text.substr(0, 60);
    EXPECT_EQ(CurrentLudrin::luid, "ab12") << "the signed-in player stays";
    EXPECT_EQ(CurrentLudrin::emailAddr, "ana.lopez@example.com");
    EXPECT_EQ(All(), before);
  }
}

TEST_F(CurrentLudrinTest, ThePlayersDataNeverReachesTheLog) {
  const std::vector<std::string> secrets = {"ana.lopez@example.com", "Ana", "López", "28013"};
  host::LogCapture log;
  PlantAnonymousProgress();
  ASSERT_TRUE(CurrentLudrin::ParseUserData(UserJson("ab12")));  // the first-sign-in path logs
  // Refused and partly wrong data: the parser's own messages would quote the bytes it stopped at.
  EXPECT_FALSE(CurrentLudrin::ParseUserData(R"({"data": {"email": "ana.lopez@example.com", "firstName": "Ana)"));
  EXPECT_FALSE(CurrentLudrin::ParseUserData(R"({"data": {"zipCode": "28013" "lastName": "López"}})"));
  EXPECT_TRUE(CurrentLudrin::ParseUserData(R"({"data": {"email": ["ana.lopez@example.com"], "zipCode": 28013,
                                                         "firstName": {"Ana": 1}, "lastName": "López", "luid": "ab12"}})"));
  EXPECT_EQ(CurrentLudrin::GetInitials(), "L");
  CurrentLudrin::ClearLudrin();

  ASSERT_FALSE(log.Lines().empty()) << "the paths above do log";
  EXPECT_TRUE(log.HasFragment(LogLevel::Info, "ab12")) << "the player id may be logged";
  for (const host::LogLine& line : log.Lines())
    for (const std::string& secret : secrets)
      EXPECT_EQ(line.text.find(secret), std::string::npos) << "logged: " << line.text;
}

TEST_F(CurrentLudrinTest, WithoutTheGamesLevelCatalogueTheHandOverWaits) {
  PlantAnonymousProgress();
  const Store before = All();
  CurrentLudrin::SetLevelCatalogue(nullptr);
  {
    host::LogCapture log;
    ASSERT_TRUE(CurrentLudrin::ParseUserData(UserJson("ab12")));
    EXPECT_TRUE(log.HasFragment(LogLevel::Error, "no level catalogue"));
  }
  EXPECT_EQ(All(), before) << "a claim without the levels would strand their progress";
  EXPECT_TRUE(CurrentLudrin::FirstLogin());

  CurrentLudrin::SetLevelCatalogue([] { return GlobalData::allLevels(); });
  ASSERT_TRUE(CurrentLudrin::ParseUserData(UserJson("ab12")));
  EXPECT_EQ(prefs().GetString(ProgressKeys::Status(LastLevel(), "ab12")), "beaten");
  EXPECT_FALSE(prefs().HasKey(ProgressKeys::Status(LastLevel(), "")));
}

}  // namespace
