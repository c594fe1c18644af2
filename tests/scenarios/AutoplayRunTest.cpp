// The autopilot through the game's own scene flow: from the main menu it presses the first level,
// wins it, and the result panel's next button leads straight into the second level of the
// catalogue, which it wins too; progress is stored as a player's would be.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AutoplayRun.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GlobalData.h"
#include "game/ProgressKeys.h"
#include "kit/net/EventTransport.h"
#include "tests/scenarios/PlaySceneFixture.h"

namespace {

class AutoplayRunTest : public jibtest::PlaySceneTest {};

TEST_F(AutoplayRunTest, FromTheMenuThroughTheFirstTwoLevelsByTheNextButton) {
  Play("Level1");  // store, content and build list; the run itself starts from the menu
  ASSERT_TRUE(rt().LoadSceneNow("MainMenu"));
  struct Played {
    std::string level;
    bool won;
    int damage;
  };
  std::vector<Played> reports;
  AutoplayRun run(rt(), [&](const LevelController& played, std::int64_t) {
    reports.push_back({GlobalData::currentLevel(), played.outcome() && played.outcome()->won(), played.damageDone});
  });
  const auto& catalogue = GlobalData::allLevels();
  ASSERT_TRUE(TickUntil(
      [&] {
        EXPECT_TRUE(run.Step()) << "the run goes on";
        return reports.size() == 2;
      },
      600.0f));
  ASSERT_EQ(reports.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(catalogue[i]);
    EXPECT_EQ(reports[i].level, catalogue[i]) << "catalogue order";
    EXPECT_TRUE(reports[i].won);
    EXPECT_EQ(host::Prefs().GetString(ProgressKeys::Status(catalogue[i])), "beaten");
  }
  EXPECT_EQ(run.levelsWon(), 2);
  EXPECT_EQ(run.totalDamage(), reports[0].damage + reports[1].damage);
  EXPECT_EQ(GlobalData::nextMap(), catalogue[2]) << "next leads on to the third level";
}

TEST_F(AutoplayRunTest, AfterALevelWithAFiveTheOpportunitiesBoxLeadsOn) {
  Play("Level3");  // "Apprentice Level 5"
  ASSERT_NE(lc->levelData->levelName.find('5'), std::string::npos);
  int reports = 0;
  AutoplayRun run(rt(), [&](const LevelController&, std::int64_t) { ++reports; });
  lc->WinNow();
  ASSERT_TRUE(TickUntil(
      [&] {
        EXPECT_TRUE(run.Step());
        return GlobalData::currentLevel() == "Level6" && rt().activeScene().name() == "PlayLevel" &&
               rt().FindObjectOfType<LevelController>() != lc;
      },
      60.0f))
      << "the box's own control goes on to the next level";
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(run.levelsWon(), 1);
  // Leaving through the box sends the won level's badge batch and its three data events.
  const auto& batches = dynamic_cast<Tavrel::Net::QueueingTransport&>(Tavrel::Net::EventTransport()).Batches();
  ASSERT_EQ(batches.size(), 4u);
  EXPECT_EQ(batches[0].kind, Tavrel::Net::EventBatchKind::Badge);
}

}  // namespace
