// The play screen's pay line on the shipped first level: the job's pay at the rank's wage, red once
// the damage reaches it, and no overflow for an absurd job.

#include <gtest/gtest.h>

#include "game/HudReadouts.h"
#include "tests/scenarios/PlaySceneFixture.h"

namespace {

class HudReadoutsTest : public jibtest::PlaySceneTest {};

TEST_F(HudReadoutsTest, ThePayLineShowsTheJobsPayAndTurnsWhenTheDamageReachesIt) {
  Play("Level1");
  JobPayLabel* pay = rt().FindObjectOfType<JobPayLabel>();
  ASSERT_NE(pay, nullptr) << "the shipped HUD carries the pay line";
  ASSERT_TRUE(pay->label);
  Tick();
  EXPECT_EQ(pay->label->text, "Job pays\n$37") << "2 hours at the first rank's $18.50";
  EXPECT_EQ(pay->label->color, pay->okColor);

  lc->damageDone = 37;
  Tick();
  EXPECT_EQ(pay->label->color, pay->warnColor) << "the damage has eaten the pay";

  lc->levelHours = 3.0e9f;  // content the checker refuses, still no overflow on screen
  Tick();
  EXPECT_EQ(pay->label->text, "Job pays\n$" + std::string("2,147,483,647"));
}

}  // namespace
