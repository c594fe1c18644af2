// Player progress: the stored keys, the rank-up rule and the rank table from content.

#include "game/PlayerData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "game/ProgressKeys.h"
#include "kit/CurrentLudrin.h"
#include "tests/support/PrefsFixture.h"
#include "tests/support/GameFixture.h"

namespace {

using host::LogCapture;
using host::LogLevel;
using Tavrel::Lumbrix::CurrentLudrin;

// A runtime with a real store file in a temporary folder, which also holds the content root for
// rank tables written by the test.
class PlayerDataTest : public jibtest::GameTest {
 protected:
  // savedRoot_ is read in the initialiser list, before a test can call SetRoot, so the destructor
  // can put the process-wide root back. The body runs once temp_ is constructed, which both
  // contentDir() and StorePath() need.
  PlayerDataTest() : savedRoot_(host::Resources::Root()) {
    std::filesystem::create_directories(contentDir());
    host::InstallPrefs(std::make_unique<host::PrefsStore>(temp_.StorePath()));
  }
  // This body runs before the members are destroyed, so the store is uninstalled while its
  // temporary folder still exists. Clear follows SetRoot so that a table loaded from that folder
  // is not handed to a later test.
  ~PlayerDataTest() override {
    host::InstallPrefs(nullptr);
    host::Resources::SetRoot(savedRoot_);
    host::Resources::Clear();
  }

  std::filesystem::path contentDir() const { return temp_.folder() / "content"; }

  // Writes the rank table resource and points the resources at it.
  void UseRankTable(std::string_view text) {
    // The order matters: the file is written first and Clear comes last, so the next load reads
    // this text. Several tests call this more than once with different tables under the same file
    // name.
    jibtest::PrefsFixture::WriteBytes(contentDir() / "rankStrings.csv", text);
    host::Resources::SetRoot(contentDir());
    host::Resources::Clear();
  }

  // The store as a later run would find it: the file reopened.
  std::unique_ptr<host::PrefsStore> Reopen() {
    // The installed store is dropped before the file is opened again, so two stores never hold it
    // at once and what the new one knows comes from disk. The new store is not installed; callers
    // read through the returned pointer.
    host::InstallPrefs(nullptr);
    auto store = std::make_unique<host::PrefsStore>(temp_.StorePath());
    return store;
  }

  jibtest::PrefsFixture temp_;
  std::filesystem::path savedRoot_;
};

// ---- keys ----------------------------------------------------------------------------------

struct KeyCase {
  const char* what;
  // A callable and not a finished string, because the key has to be built anew after each change
  // of luid.
  std::function<std::string()> key;
  const char* own;  // the key's own text, after the player id
};

// Each callable is asked three times, with no id, with ab12 and with zz9. Status("Level1") must
// give Level1-Status, ab12Level1-Status and zz9Level1-Status: the id goes in front with no
// separator. A key cached on its first use would fail at the second id.
TEST_F(PlayerDataTest, PerPlayerKeysArePrefixedWithTheSignedInPlayersIdAtCallTime) {
  const KeyCase cases[] = {
      // key                                                      text after the id
      {"Status", [] { return ProgressKeys::Status("Level1"); }, "Level1-Status"},
      {"Time", [] { return ProgressKeys::Time("Level8a"); }, "Level8a-Time"},
      {"Damage", [] { return ProgressKeys::Damage("Level8b"); }, "Level8b-Damage"},
      {"Mastered", [] { return ProgressKeys::Mastered("Level28"); }, "Level28-Mastered"},
      {"Ranked", [] { return ProgressKeys::Ranked("Level7"); }, "Level7-Ranked"},
      {"CurrentRank", [] { return ProgressKeys::CurrentRank(); }, "CurrentRank"},
      {"TotalEarnings", [] { return ProgressKeys::TotalEarnings(); }, "TotalEarnings"},
      {"apprentice badge", [] { return ProgressKeys::ApprenticeLevelsCompleted(); }, "apprenticeLevelsCompleted"},
      {"master badge", [] { return ProgressKeys::MasterLevelsCompleted(); }, "masterLevelsCompleted"},
      {"game mastered badge", [] { return ProgressKeys::GameMastered(); }, "gameMastered"},
      {"badge by tag", [] { return ProgressKeys::Badge(ProgressKeys::kMasterBadgeTag); }, "masterLevelsCompleted"},
      {"Level7-Achieved", [] { return ProgressKeys::Level7Achieved(); }, "Level7-Achieved"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    CurrentLudrin::luid.clear();
    EXPECT_EQ(c.key(), c.own);  // nobody signed in: no prefix
    CurrentLudrin::luid = "ab12";
    EXPECT_EQ(c.key(), std::string("ab12") + c.own);
    CurrentLudrin::luid = "zz9";
    EXPECT_EQ(c.key(), std::string("zz9") + c.own);  // the id as it is now, not as it was
  }
}

// The explicit id replaces luid altogether. An empty one asks for the anonymous player's key even
// while ab12 is signed in, so it is not the same as leaving the argument out.
TEST_F(PlayerDataTest, AnExplicitIdAddressesThatPlayersKeysWhoeverIsSignedIn) {
  CurrentLudrin::luid = "ab12";
  EXPECT_EQ(ProgressKeys::Status("Level1", ""), "Level1-Status");
  EXPECT_EQ(ProgressKeys::Status("Level1", "cd34"), "cd34Level1-Status");
  EXPECT_EQ(ProgressKeys::CurrentRank(""), "CurrentRank");
  EXPECT_EQ(ProgressKeys::GameMastered("cd34"), "cd34gameMastered");
}

// ---- RankUp --------------------------------------------------------------------------------

TEST_F(PlayerDataTest, RankUpRaisesTheRankOncePerLevelAndStoresIt) {
  CurrentLudrin::luid = "ab12";
  // RankUp counts from this static and not from the store, which holds no rank yet: 2 becomes 3 in
  // both places.
  PlayerData::currentRank = 2;

  EXPECT_TRUE(PlayerData::RankUp("Level7"));
  EXPECT_EQ(PlayerData::currentRank, 3);
  EXPECT_TRUE(PlayerData::rankedUp);
  EXPECT_EQ(host::Prefs().GetInt("ab12CurrentRank"), 3);
  EXPECT_EQ(host::Prefs().GetString("ab12Level7-Ranked"), "TRUE");
  // The anonymous player's keys are untouched.
  EXPECT_FALSE(host::Prefs().HasKey("CurrentRank"));
  EXPECT_FALSE(host::Prefs().HasKey("Level7-Ranked"));

  // A second completion of the same level changes nothing.
  PlayerData::rankedUp = false;
  // The first call left rankedUp true, so it was cleared by hand; only then does false after this
  // call show that a refused rank-up does not set it.
  EXPECT_FALSE(PlayerData::RankUp("Level7"));
  EXPECT_EQ(PlayerData::currentRank, 3);
  EXPECT_FALSE(PlayerData::rankedUp);
  EXPECT_EQ(host::Prefs().GetInt("ab12CurrentRank"), 3);

  // Another level still raises it, and the store file holds both for the next run.
  EXPECT_TRUE(PlayerData::RankUp("Level12"));
  EXPECT_EQ(PlayerData::currentRank, 4);
  // The test never asks for a save, so these values must have reached the file by the time the
  // first store is closed.
  const std::unique_ptr<host::PrefsStore> later = Reopen();
  EXPECT_EQ(later->GetInt("ab12CurrentRank"), 4);
  EXPECT_EQ(later->GetString("ab12Level7-Ranked"), "TRUE");
  EXPECT_EQ(later->GetString("ab12Level12-Ranked"), "TRUE");
}

// Ranks run from 0 to 5, so the first call goes from 4 to 5 and the second is held at 5. True
// therefore means that the level was newly marked as ranked, not that the number grew.
TEST_F(PlayerDataTest, RankUpAtTheTopRankKeepsItAndStillAnswersTrue) {
  PlayerData::currentRank = 4;
  EXPECT_TRUE(PlayerData::RankUp("Level17"));
  EXPECT_EQ(PlayerData::currentRank, 5);
  EXPECT_TRUE(PlayerData::RankUp("Level28"));
  EXPECT_EQ(PlayerData::currentRank, 5);
  EXPECT_TRUE(PlayerData::rankedUp);
  EXPECT_EQ(host::Prefs().GetInt("CurrentRank"), 5);
  EXPECT_EQ(host::Prefs().GetString("Level28-Ranked"), "TRUE");
}

// The mark that stops a second rank-up carries the player's id, so Level7-Ranked and
// ab12Level7-Ranked are separate entries and one does not block the other.
TEST_F(PlayerDataTest, RankUpIsOncePerLevelForEachPlayer) {
  EXPECT_TRUE(PlayerData::RankUp("Level7"));  // anonymous
  CurrentLudrin::luid = "ab12";
  // currentRank is a single static shared by whoever is signed in, and changing luid does not
  // reload it. The anonymous call has already raised it, so it is set back to give the new player
  // a known start.
  PlayerData::currentRank = 0;
  EXPECT_TRUE(PlayerData::RankUp("Level7"));  // the same level, another player
  EXPECT_EQ(host::Prefs().GetInt("ab12CurrentRank"), 1);

  // Only the exact text "TRUE" marks a level as ranked.
  host::Prefs().SetString("ab12Level8-Ranked", "true");
  // The lower-case mark does not count, so Level8 is ranked as if for the first time: 1 from
  // Level7 above becomes 2.
  EXPECT_TRUE(PlayerData::RankUp("Level8"));
  EXPECT_EQ(PlayerData::currentRank, 2);
}

// ---- LoadStrings ---------------------------------------------------------------------------

TEST_F(PlayerDataTest, SixLinesFillTheWholeRankTable) {
  // Rows three and four use CSV quoting: a quoted title may hold a comma, and a doubled quote
  // inside it stands for one quote character.
  UseRankTable(
      "Apprentice I,18.50\n"
      "Apprentice II,21\n"
      "\"Apprentice, third\",24.125\n"
      "\"The \"\"Fourth\"\"\",27.75\n"
      "Journeyperson,34.5\n"
      "Master,42.00\n");
  LogCapture log;
  PlayerData::LoadStrings();
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  const std::array<std::string, 6> titles = {"Apprentice I",      "Apprentice II", "Apprentice, third",
                                              "The \"Fourth\"", "Journeyperson", "Master"};
  // All six values are exact in binary, so the arrays can be compared without a tolerance. 24.125
  // also shows that a wage is not rounded to two decimals.
  const std::array<float, 6> wages = {18.5f, 21.0f, 24.125f, 27.75f, 34.5f, 42.0f};
  EXPECT_EQ(PlayerData::rankStrings, titles);
  EXPECT_EQ(PlayerData::rankWages, wages);
}

TEST_F(PlayerDataTest, FourLinesLeaveTheTopRanksEmptyEvenAfterAFullerTable) {
  UseRankTable("A,1\nB,2\nC,3\nD,4\nE,5\nF,6");
  PlayerData::LoadStrings();
  // Checks the premise: if the last slot had never been filled, finding it empty after the shorter
  // table would prove nothing about LoadStrings clearing old rows.
  ASSERT_EQ(PlayerData::rankStrings[5], "F");

  UseRankTable("Apprentice I,10.25\nApprentice II,11.50\nApprentice III,12.75\nApprentice IV,14");
  LogCapture log;
  PlayerData::LoadStrings();
  // Fewer than six lines is a valid table, so nothing is logged; the slots the file does not reach
  // get an empty title and a wage of 0.
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  const std::array<std::string, 6> titles = {"Apprentice I", "Apprentice II", "Apprentice III", "Apprentice IV", "", ""};
  const std::array<float, 6> wages = {10.25f, 11.5f, 12.75f, 14.0f, 0.0f, 0.0f};
  EXPECT_EQ(PlayerData::rankStrings, titles);
  EXPECT_EQ(PlayerData::rankWages, wages);
}

TEST_F(PlayerDataTest, LineEndingsOfTheTableDoNotMatter) {
  // The same two rows with no final break, with a newline, and with carriage return and newline.
  // Row B is checked because it is the last line, where a stray carriage return would cling to the
  // wage. Slot 2 must stay empty: a final break ends a line and does not begin a third.
  for (const char* text : {"A,1.5\nB,2.5", "A,1.5\nB,2.5\n", "A,1.5\r\nB,2.5\r\n"}) {
    SCOPED_TRACE(testing::Message() << "\"" << text << "\"");
    UseRankTable(text);
    LogCapture log;
    PlayerData::LoadStrings();
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(PlayerData::rankStrings[1], "B");
    EXPECT_EQ(PlayerData::rankWages[1], 2.5f);
    EXPECT_EQ(PlayerData::rankStrings[2], "");
  }
}

// One table with a single fault. Loading stops at the fault, so good rows after it are not used:
// in the case of an empty line inside, C,3 is never loaded.
struct FaultCase {
  const char* what;
  const char* text;
  // Line n fills slot n - 1, so this is also the index of the first slot that must be empty, and
  // the fault sits on line goodLines + 1.
  int goodLines;       // lines loaded before the fault
  const char* where;   // what the error names
};
// Rows before a fault follow a pattern, A with 1, B with 2 and so on, from which the test derives
// what it expects. The seventh line is a fault because there are six slots. 1e50 is beyond the
// range of a float, while 3e9 fits in one and is refused by the cap. Two breaks at the end make an
// empty third line, where one would be accepted.
constexpr FaultCase kFaults[] = {
    // what                  table                                          good  error names
    {"seventh line", "A,1\nB,2\nC,3\nD,4\nE,5\nF,6\nG,7\n", 6, "rankStrings: line 7:"},
    {"empty last line", "A,1\nB,2\n\n", 2, "rankStrings: line 3:"},
    {"empty line inside", "A,1\n\nC,3", 1, "rankStrings: line 2:"},
    {"blank line of spaces", "A,1\nB,2\n  \t\n", 2, "rankStrings: line 3:"},
    {"no wage", "A,1\nB\nC,3", 1, "rankStrings: line 2:"},
    {"empty wage", "A,1\nB,2\nC,\n", 2, "rankStrings: line 3:"},
    {"wage is a word", "A,one\nB,2", 0, "rankStrings: line 1:"},
    {"decimal comma", "A,1\nB,2\n\"C\",\"3,5\"", 2, "rankStrings: line 3:"},
    {"trailing text", "A,1\nB,2 dollars", 1, "rankStrings: line 2:"},
    {"two points", "A,1\nB,2\nC,3\nD,4.5.1", 3, "rankStrings: line 4:"},
    {"not finite", "A,1\nB,nan\n", 1, "rankStrings: line 2:"},
    {"infinite", "A,1\nB,2\nC,inf", 2, "rankStrings: line 3:"},
    {"too large", "A,1\nB,2\nC,3\nD,4\nE,1e50", 4, "rankStrings: line 5:"},
    {"wage past the cap", "A,1\nB,2\nC,3e9", 2, "rankStrings: line 3:"},
    {"negative wage", "A,1\nB,-18.5", 1, "rankStrings: line 2:"},
    {"zero wage", "A,0\nB,2", 0, "rankStrings: line 1:"},
    {"just a break", "\n", 0, "rankStrings: line 1:"},
};

TEST_F(PlayerDataTest, AFaultyTableKeepsTheLinesBeforeTheFaultAndNamesTheLine) {
  const std::array<std::string, 6> titles = {"A", "B", "C", "D", "E", "F"};
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(c.what);
    UseRankTable(c.text);
    // A new capture for each case, made after the table is written, so the count covers this one
    // load.
    LogCapture log;
    PlayerData::LoadStrings();
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.HasFragment(LogLevel::Error, c.where));
    // All six slots are checked, because the arrays still hold the previous case's rows when a
    // load begins. The first case fills all six, so the second, with two good lines, passes only
    // if slots 2 to 5 were cleared.
    for (int r = 0; r < PlayerData::kRanks; ++r) {
      SCOPED_TRACE(testing::Message() << "rank " << r);
      const auto i = static_cast<std::size_t>(r);
      if (r < c.goodLines) {
        EXPECT_EQ(PlayerData::rankStrings[i], titles[i]);
        EXPECT_EQ(PlayerData::rankWages[i], static_cast<float>(r + 1));
      } else {
        EXPECT_EQ(PlayerData::rankStrings[i], "");
        EXPECT_EQ(PlayerData::rankWages[i], 0.0f);
      }
    }
  }
}

TEST_F(PlayerDataTest, AMissingRankTableIsLoggedAndLeavesNoTitlesOrWages) {
  UseRankTable("A,1\nB,2");
  PlayerData::LoadStrings();
  ASSERT_EQ(PlayerData::rankStrings[0], "A");

  std::filesystem::remove(contentDir() / "rankStrings.csv");
  // The table was loaded a moment ago, so its text could still be served from memory and the
  // removed file would go unnoticed.
  host::Resources::Clear();
  LogCapture log;
  PlayerData::LoadStrings();
  EXPECT_TRUE(log.HasFragment(LogLevel::Error, "rankStrings"));
  // A failed load does not fall back on the previous table: the rows A and B must be gone.
  EXPECT_EQ(PlayerData::rankStrings, (std::array<std::string, 6>{}));
  EXPECT_EQ(PlayerData::rankWages, (std::array<float, 6>{}));
}

TEST_F(PlayerDataTest, TheShippedRankTableGivesSixTitlesAndRisingWages) {
  // Points at the game's real content in place of the test's folder, so an edit that breaks the
  // rank table fails here. The fixture's destructor restores the root.
  host::Resources::SetRoot(jibtest::ContentDir());
  host::Resources::Clear();
  LogCapture log;
  PlayerData::LoadStrings();
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  for (int r = 0; r < PlayerData::kRanks; ++r) {
    SCOPED_TRACE(testing::Message() << "rank " << r);
    const auto i = static_cast<std::size_t>(r);
    EXPECT_FALSE(PlayerData::rankStrings[i].empty());
    // The first rank is compared with 0, since it has no slot before it; each later one must earn
    // strictly more than the one below. The condition also keeps the unsigned i - 1 from wrapping
    // around at rank 0.
    EXPECT_GT(PlayerData::rankWages[i], r == 0 ? 0.0f : PlayerData::rankWages[i - 1]);
  }
}

// Each field is moved off its initial value first, so that one the reset forgot would show. These
// are statics that outlive a test, and a leftover rank or id would change the keys and results of
// the next.
TEST_F(PlayerDataTest, ResetReturnsEveryFieldToItsInitialValue) {
  UseRankTable("A,1\nB,2");
  PlayerData::LoadStrings();
  PlayerData::currentRank = 3;
  PlayerData::totalEarnings = 1234.0f;
  PlayerData::rankedUp = true;
  CurrentLudrin::luid = "ab12";

  jibtest::ResetProcessState();
  EXPECT_EQ(PlayerData::currentRank, 0);
  EXPECT_EQ(PlayerData::totalEarnings, 0.0f);
  EXPECT_FALSE(PlayerData::rankedUp);
  EXPECT_EQ(PlayerData::rankStrings, (std::array<std::string, 6>{}));
  EXPECT_EQ(PlayerData::rankWages, (std::array<float, 6>{}));
  EXPECT_EQ(CurrentLudrin::luid, "");
}

}  // namespace
