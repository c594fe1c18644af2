// The rings a zone sends out while it waits for its load are shown again once they have faded,
// not made anew: over many showings the zone keeps a handful of ring objects, each played from the
// start of its growth every time it comes back.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/TweenScale.h"
#include "engine/core/Object.h"
#include "game/DropTarget.h"
#include "game/LevelController.h"
#include "tests/scenarios/PlaySceneFixture.h"

namespace {

class ZoneRingsTest : public jibtest::PlaySceneTest {};

TEST_F(ZoneRingsTest, AWaitingZoneShowsItsRingsAgainInsteadOfMakingNewOnes) {
  Play("Level1");
  DropTarget* zone = lc->targets.at(0).get();
  ASSERT_TRUE(zone && zone->ringEffectTemplate && zone->timeBetweenEffects > 0.0f);
  auto rings = [&](bool activeOnly) {
    int n = 0;
    for (host::Transform* child : zone->transform().children())
      if (child->gameObject().name.find("Ring") != std::string::npos && (!activeOnly || child->gameObject().activeSelf())) ++n;
    return n;
  };
  // A ring lives a second and one starts every timeBetweenEffects: that many at once, and one more.
  const int most = static_cast<int>(1.0f / zone->timeBetweenEffects) + 2;
  float smallestLate = 1e9f;  // the smallest ring seen once every ring has been shown before
  float from = 0.0f;
  for (int i = 0; i < 12 * 60; ++i) {
    Tick();
    ASSERT_LE(rings(false), most) << "after " << i << " frames the zone has made a new ring for each showing";
    if (i < 4 * 60) continue;
    for (host::Transform* child : zone->transform().children())
      if (const auto* grow = child->gameObject().GetComponent<host::TweenScale>();
          grow && child->gameObject().activeSelf() && child->gameObject().name.find("Ring") != std::string::npos) {
        smallestLate = std::min(smallestLate, child->localScale().x);
        from = grow->from.x;
      }
  }
  EXPECT_GT(rings(true), 0) << "the rings are still coming";
  ASSERT_GT(from, 0.0f);
  EXPECT_NEAR(smallestLate, from, 0.05f) << "a ring shown again starts its growth from the beginning";
}

}  // namespace
