// A lost level's result panel as shipped: its Next button cannot be used and looks it, drawn
// dimmer than the live Menu and Replay beside it.
#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/TimeBarController.h"
#include "tests/scenarios/PlaySceneFixture.h"

namespace {

class DeadButtonTest : public jibtest::PlaySceneTest {
 protected:
  host::Button* ButtonOf(const char* name) {
    host::Object* o = rt().Find(name);
    EXPECT_NE(o, nullptr) << name;
    return o ? o->GetComponent<host::Button>() : nullptr;
  }
  static float LabelAlpha(host::Button* b) { return b->gameObject().GetComponentInChildren<host::Text>()->DrawColor().a; }
};

TEST_F(DeadButtonTest, ALostLevelsNextButtonLooksDead) {
  Play("Level8a");
  ASSERT_TRUE(TickUntil([&] { return lc->loseStarted; }, 400.0f)) << "left alone, the clock runs out";
  Tick(600);  // the panel is in
  host::Button* next = ButtonOf("NextButton");
  host::Button* replay = ButtonOf("ReplayButton");
  ASSERT_TRUE(next && replay);
  ASSERT_FALSE(next->IsInteractable());
  ASSERT_TRUE(replay->IsInteractable());
  EXPECT_LE(LabelAlpha(next), 0.6f * LabelAlpha(replay)) << "the dead button's label is dimmed";
  EXPECT_LT(next->targetGraphic->DrawColor().a, replay->targetGraphic->DrawColor().a);
}

}  // namespace
