// The stored progress loaded as the main menu loads it, for runs that start straight in a level.
#include <gtest/gtest.h>

#include <memory>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GlobalData.h"
#include "game/JibstackDataSchema.h"
#include "game/PlayerData.h"
#include "game/ProgressKeys.h"
#include "game/ProgressRecorder.h"
#include "kit/CurrentLudrin.h"
#include "tests/support/PrefsFixture.h"
#include "tests/support/GameFixture.h"

namespace {

class ProgressRecorderTest : public jibtest::GameTest {
 protected:
  ProgressRecorderTest() {
    host::Resources::SetRoot(jibtest::ContentDir());
    host::InstallPrefs(std::make_unique<host::PrefsStore>(prefs_.StorePath()));
    Tavrel::Lumbrix::CurrentLudrin::luid = "ab12";
  }
  ~ProgressRecorderTest() override {
    host::InstallPrefs(nullptr);
    host::Resources::Clear();
  }
  jibtest::PrefsFixture prefs_;
};

TEST_F(ProgressRecorderTest, LoadsTheSignedInPlayersRankEarningsAndRecord) {
  struct Case {
    int storedRank;
    int rank;
    bool warns;
  };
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
    host::Prefs().SetInt(ProgressKeys::CurrentRank(""), 3);  // the anonymous player's, not ours
    for (const std::string& level : GlobalData::apprenticeLevels())
      host::Prefs().SetString(ProgressKeys::Status(level), "beaten");
    PlayerData::Reset();
    JibstackDataSchema::Reset();
    host::LogCapture log;
    ProgressRecorder::LoadStoredProgress();
    EXPECT_EQ(PlayerData::currentRank, c.rank);
    EXPECT_EQ(PlayerData::totalEarnings, 1234.0f);
    EXPECT_GT(PlayerData::rankWages[5], 0.0f) << "the rank table is loaded";
    EXPECT_EQ(log.HasFragment(host::LogLevel::Warning, "outside 0 to 5"), c.warns);
    EXPECT_EQ(JibstackDataSchema::totalEarnings, 1234);
    EXPECT_TRUE(JibstackDataSchema::apprenticeLevelsCompleted);
    EXPECT_FALSE(JibstackDataSchema::journeypersonLevelsCompleted);
    EXPECT_EQ(JibstackDataSchema::allLevels, GlobalData::allLevels());
  }
}

}  // namespace
