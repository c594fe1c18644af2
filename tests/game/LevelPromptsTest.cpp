// Which prompt step speaks in a given state of the crane, and which line stays up once shown.
#include <gtest/gtest.h>

#include <optional>

#include "game/LevelPrompts.h"

namespace {

using Step = std::optional<PromptStep>;
constexpr Step kNone = std::nullopt;

struct Case {
  const char* what;
  PromptState state;
  Step shownBefore;
  Step expected;
};

PromptState State(bool holding, bool grabOffered, bool above, bool descending, bool clear, bool overZone,
                  bool over = false) {
  return {over, holding, grabOffered, above, descending, clear, overZone};
}

TEST(LevelPromptsTest, EachStepSpeaksWhenItsMomentHoldsAndStaysWhileItsSubjectDoes) {
  const Case cases[] = {
      // what                                        holding offered above  down   clear  zone          before                       expected
      {"hook above the load, coming down", State(false, false, true, true, false, false), kNone, PromptStep::LowerOntoLoad},
      {"hook above the load, still", State(false, false, true, false, false, false), kNone, kNone},
      {"paused above it after the prompt", State(false, false, true, false, false, false), PromptStep::LowerOntoLoad, PromptStep::LowerOntoLoad},
      {"moved away from the load", State(false, false, false, false, false, false), PromptStep::LowerOntoLoad, kNone},
      {"coming down elsewhere", State(false, false, false, true, false, false), kNone, kNone},
      {"grab offered", State(false, true, true, false, false, false), PromptStep::LowerOntoLoad, PromptStep::Grab},
      {"grabbed, still low", State(true, false, false, false, false, false), PromptStep::Grab, kNone},
      {"lifted clear", State(true, false, false, false, true, false), kNone, PromptStep::LiftAndSwing},
      {"dips while it swings", State(true, false, false, false, false, false), PromptStep::LiftAndSwing, PromptStep::LiftAndSwing},
      {"over its zone", State(true, false, false, false, true, true), PromptStep::LiftAndSwing, PromptStep::Release},
      {"over its zone, lowered onto it", State(true, false, false, false, false, true), PromptStep::Release, PromptStep::Release},
      {"swung off the zone again", State(true, false, false, false, true, false), PromptStep::Release, PromptStep::LiftAndSwing},
      {"released", State(false, false, false, false, false, false), PromptStep::Release, kNone},
      {"dropped on the way", State(false, false, false, false, false, false), PromptStep::LiftAndSwing, kNone},
      {"level over while held", State(true, false, false, false, true, true, true), PromptStep::Release, kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(CurrentPrompt(c.state, c.shownBefore), c.expected) << c.what;
}

TEST(LevelPromptsTest, AStepTheLevelDoesNotListHasNoKey) {
  LevelPrompts prompts;
  prompts.steps = {PromptStep::Grab, PromptStep::Release, PromptStep::LiftAndSwing};
  prompts.keys = {"PromptGrab", "PromptRelease"};  // one key short: the third step has none
  EXPECT_EQ(prompts.KeyOf(PromptStep::Grab), "PromptGrab");
  EXPECT_EQ(prompts.KeyOf(PromptStep::Release), "PromptRelease");
  EXPECT_EQ(prompts.KeyOf(PromptStep::LiftAndSwing), "");
  EXPECT_EQ(prompts.KeyOf(PromptStep::LowerOntoLoad), "");
}

}  // namespace
