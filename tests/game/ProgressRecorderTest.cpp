// What a delivered level stores, all of it or none when the process is killed in the middle; and
// the stored progress loaded as the main menu loads it, for runs that start straight in a level.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GlobalData.h"
#include "game/JibstackDataSchema.h"
#include "game/LevelOutcome.h"
#include "game/PlayerData.h"
#include "game/ProgressKeys.h"
#include "game/ProgressRecorder.h"
#include "kit/CurrentLudrin.h"
#include "tests/support/PrefsFixture.h"
#include "tests/support/GameFixture.h"
#include "tests/support/SqliteKillPoints.h"

namespace {

class ProgressRecorderTest : public jibtest::GameTest {
 protected:
  ProgressRecorderTest() {
    host::Resources::SetRoot(jibtest::ContentDir());
    host::InstallPrefs(std::make_unique<host::PrefsStore>(prefs_.StorePath()));
    // From here on, keys built without an explicit id carry ab12; a test that wants the anonymous
    // player's must pass an empty id.
    Tavrel::Lumbrix::CurrentLudrin::luid = "ab12";
  }
  ~ProgressRecorderTest() override {
    host::InstallPrefs(nullptr);
    host::Resources::Clear();
  }
  // Replaces the installed store with one freshly opened on the same file, so later reads show
  // what is on disk.
  void Reopen() { host::InstallPrefs(std::make_unique<host::PrefsStore>(prefs_.StorePath())); }
  jibtest::PrefsFixture prefs_;
};

// The callbacks are split around a fork: prepare builds the same start each time and closes it,
// the child opens the file and stores the win, and inspect reopens what is left. All other
// apprentice levels are already beaten, so this one win changes seven entries, the group's badge
// among them.
TEST_F(ProgressRecorderTest, AKillWhileAWonLevelIsStoredLeavesAllOfItOrNone) {
  // A clean first win of a rank-up level that completes the apprentice group.
  LevelEndState state;
  state.jobHours = 2.0f;
  state.rankWages = {18.5f, 21.25f, 24.0f, 27.0f, 33.0f, 42.0f};
  state.rankUpOnCompletion = true;
  const LevelOutcome outcome = DecideLevelOutcome(state);
  // The win must touch every entry that allStored looks for; otherwise that check would fail for a
  // reason unrelated to the kill.
  ASSERT_TRUE(outcome.won() && outcome.ranksUp && outcome.mastered);
  const std::string level = GlobalData::apprenticeLevels().front();
  const std::string bronze = ProgressKeys::ApprenticeLevelsCompleted();

  const auto nothingStored = [&] {
    host::PrefsStore& p = host::Prefs();
    return !p.HasKey(ProgressKeys::Status(level)) && p.GetInt(ProgressKeys::TotalEarnings()) == 100 &&
           !p.HasKey(ProgressKeys::CurrentRank()) && !p.HasKey(ProgressKeys::Ranked(level)) &&
           !p.HasKey(ProgressKeys::Damage(level)) && !p.HasKey(ProgressKeys::Mastered(level)) && !p.HasKey(bronze);
  };
  // Earnings are added to the 100 already there, and the rank goes from 0 to 1.
  const auto allStored = [&] {
    host::PrefsStore& p = host::Prefs();
    return p.GetString(ProgressKeys::Status(level)) == "beaten" &&
           p.GetInt(ProgressKeys::TotalEarnings()) == 100 + outcome.balance && p.GetInt(ProgressKeys::CurrentRank()) == 1 &&
           p.GetString(ProgressKeys::Ranked(level)) == "TRUE" && p.GetString(ProgressKeys::Damage(level)) == "complete" &&
           p.GetString(ProgressKeys::Mastered(level)) == "complete" && p.GetInt(bronze) == 1;
  };
  const jibtest::KillRunResult result = jibtest::KillAtEveryPoint({
      .prepare =
          [&] {
            // The file is rebuilt for each kill point, so entries left by an earlier one cannot
            // pass for this one's result.
            host::InstallPrefs(nullptr);
            std::filesystem::remove(prefs_.StorePath());
            Reopen();
            for (const std::string& other : GlobalData::apprenticeLevels())
              if (other != level) host::Prefs().SetString(ProgressKeys::Status(other), "beaten");
            host::Prefs().SetInt(ProgressKeys::TotalEarnings(), 100);
            host::InstallPrefs(nullptr);  // no connection may cross the fork
          },
      .openInChild =
          [&] {
            Reopen();
            // A store that keeps nothing on disk would make the kill meaningless, so the child
            // first reports whether its store persists.
            return host::Prefs().persistent();
          },
      .work = [&] { ProgressRecorder::RecordDelivery(outcome, level, level); },
      .inspect =
          [&](int point, bool killed) {
            SCOPED_TRACE("kill point " + std::to_string(point));
            Reopen();
            // A kill may fall before or after the moment the changes take hold, so either full
            // state is right and only a mixture is wrong. The run that is not killed must have
            // stored everything.
            if (killed) EXPECT_TRUE(nothingStored() || allStored()) << "a part of the level's progress went alone";
            else EXPECT_TRUE(allStored());
          },
  });
  EXPECT_EQ(result.error, "");
  // Had no kill taken place, only complete runs would have been inspected and the test would pass
  // without testing anything.
  EXPECT_GT(result.kills, 0);
}

TEST_F(ProgressRecorderTest, LoadsTheSignedInPlayersRankEarningsAndRecord) {
  struct Case {
    int storedRank;
    int rank;
    bool warns;
  };
  // A stored rank outside 0 to 5 is moved to the nearest end with a warning: 9 loads as 5 and -2
  // as 0. The ends themselves load silently.
  const Case cases[] = {
      // stored  used  warns
      {5, 5, false},
      {0, 0, false},
      {9, 5, true},
      {-2, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedRank);
    host::Prefs().SetInt(ProgressKeys::CurrentRank(), c.storedRank);
    host::Prefs().SetInt(ProgressKeys::TotalEarnings(), 1234);
    // No case expects rank 3, so a load that ignored the player's id would show.
    host::Prefs().SetInt(ProgressKeys::CurrentRank(""), 3);  // the anonymous player's, not ours
    for (const std::string& level : GlobalData::apprenticeLevels())
      host::Prefs().SetString(ProgressKeys::Status(level), "beaten");
    // Clears what the previous case loaded, so old values cannot pass for new ones; the entries
    // just stored are what the load has to find.
    PlayerData::Reset();
    JibstackDataSchema::Reset();
    host::LogCapture log;
    ProgressRecorder::LoadStoredProgress();
    EXPECT_EQ(PlayerData::currentRank, c.rank);
    EXPECT_EQ(PlayerData::totalEarnings, 1234.0f);
    EXPECT_GT(PlayerData::rankWages[5], 0.0f) << "the rank table is loaded";
    EXPECT_EQ(log.HasFragment(host::LogLevel::Warning, "outside 0 to 5"), c.warns);
    // The one stored total has to reach both holders, PlayerData and this one.
    EXPECT_EQ(JibstackDataSchema::totalEarnings, 1234);
    EXPECT_TRUE(JibstackDataSchema::apprenticeLevelsCompleted);
    EXPECT_FALSE(JibstackDataSchema::journeypersonLevelsCompleted);
    EXPECT_EQ(JibstackDataSchema::allLevels, GlobalData::allLevels());
  }
}

}  // namespace
