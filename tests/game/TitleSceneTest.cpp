// The shipped title scene: it loads from content, and its crane sweeps and rests.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "game/TitleCraneIdle.h"
#include "tests/support/GameFixture.h"

namespace {

class TitleSceneTest : public jibtest::GameTest {};

TEST_F(TitleSceneTest, TheCraneSweepsBetweenItsLimitsAndRestsAtEachEnd) {
  host::Resources::SetRoot(jibtest::ContentDir());
  ASSERT_TRUE(host::InstallContentScenes(rt()));
  ASSERT_TRUE(rt().LoadSceneNow("Start"));
  auto* idle = rt().FindObjectOfType<TitleCraneIdle>();
  ASSERT_NE(idle, nullptr);
  ASSERT_TRUE(idle->boom) << "the reference into the template instance resolved";

  float lowest = 0, highest = 0;
  int restingFrames = 0;
  float previous = idle->heading();
  for (int frame = 0; frame < 60 * 20; ++frame) {
    Tick(1);
    const float h = idle->heading();
    lowest = std::min(lowest, h);
    highest = std::max(highest, h);
    if (h == previous) ++restingFrames;
    previous = h;
  }
  EXPECT_NEAR(highest, idle->sweepDegrees, 0.01f);
  EXPECT_NEAR(lowest, -idle->sweepDegrees, 0.01f);
  // Three rests of pauseSeconds in 20 s with the shipped timing (3.5 s, then 7 s legs).
  EXPECT_GE(restingFrames, static_cast<int>(2 * idle->pauseSeconds * 60));
  const host::Vec3 jibForward = idle->boom->forward();
  EXPECT_NEAR(jibForward.y, 0.0f, 1e-4) << "slewing keeps the jib level";
}

}  // namespace
