// Which prompt step speaks in a given state of the crane, and which line stays up once shown.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "game/LevelPrompts.h"

namespace {

using Step = std::optional<PromptStep>;
// Typed as optionals so that the table can hold "no prompt" beside real steps, and so that each
// comparison with CurrentPrompt's result is between two optionals.
constexpr Step kNone = std::nullopt;
constexpr Step kLower = PromptStep::LowerOntoLoad;
constexpr Step kGrab = PromptStep::Grab;
constexpr Step kLift = PromptStep::LiftAndSwing;
constexpr Step kSetDown = PromptStep::SetDown;
constexpr Step kRelease = PromptStep::Release;

// A state from the words of what holds: over, held, offered, above, near, down, clear, zone, in.
PromptState State(const std::string& words) {
  // Flags that no word sets keep the defaults of PromptState, so an empty string gives the default
  // state.
  PromptState s;
  std::istringstream in(words);
  // Words may come in any order because they only set flags. Two of them imply another: "above"
  // also sets near, and "in" also sets over the zone. An unknown word fails the test but lets the
  // loop go on.
  for (std::string w; in >> w;) {
    if (w == "over") s.levelOver = true;
    else if (w == "held") s.holding = true;
    else if (w == "offered") s.grabOffered = true;
    else if (w == "above") s.hookAboveLoad = s.hookNearLoad = true;
    else if (w == "near") s.hookNearLoad = true;
    else if (w == "down") s.hookDescending = true;
    else if (w == "clear") s.liftedClear = true;
    else if (w == "zone") s.overZone = true;
    else if (w == "in") s.overZone = s.downInZone = true;
    else ADD_FAILURE() << "unknown word " << w;
  }
  return s;
}

// The answer depends on the state and on the step shown just before, so several rows repeat one
// state with another history. "near down" keeps Lower if it was showing but does not start it, and
// a plain "held" keeps Lift after a dip but gives nothing after Grab.
TEST(LevelPromptsTest, EachStepSpeaksWhenItsMomentHoldsAndStaysWhileItsSubjectDoes) {
  struct Case {
    const char* what;
    const char* state;
    Step shownBefore;
    Step expected;
  };
  const Case cases[] = {
      // what                                          state                 before    expected
      {"hook above the load, coming down",             "above down",         kNone,    kLower},
      {"hook above the load, still",                   "above",              kNone,    kNone},
      {"paused above it after the prompt",             "above",              kLower,   kLower},
      {"swung a little off it after the prompt",       "near down",          kLower,   kLower},
      {"coming down a little off it, no prompt yet",   "near down",          kNone,    kNone},
      {"moved away from the load",                     "",                   kLower,   kNone},
      {"coming down elsewhere",                        "down",               kNone,    kNone},
      {"grab offered",                                 "offered above",      kLower,   kGrab},
      {"grabbed, still low",                           "held",               kGrab,    kNone},
      {"lifted clear",                                 "held clear",         kNone,    kLift},
      {"dips while it swings",                         "held",               kLift,    kLift},
      {"over its zone, still high: letting go drops it", "held clear zone",  kLift,    kSetDown},
      {"set down in its zone",                         "held in",            kSetDown, kRelease},
      {"down in its zone straight from the swing",     "held clear in",      kLift,    kRelease},
      {"lifted off it again while the release shows",  "held clear zone",    kRelease, kSetDown},
      {"swung off the zone again",                     "held clear",         kSetDown, kLift},
      {"swung off the zone from the release",          "held clear",         kRelease, kLift},
      {"released",                                     "",                   kRelease, kNone},
      {"dropped on the way",                           "",                   kLift,    kNone},
      {"level over while held over the zone",          "over held clear zone", kRelease, kNone},
  };
  // Rows do not feed one another: each passes its own earlier step, so a failing row does not
  // upset the next.
  for (const Case& c : cases) EXPECT_EQ(CurrentPrompt(State(c.state), c.shownBefore), c.expected) << c.what;
}

TEST(LevelPromptsTest, AStepTheLevelDoesNotListHasNoKey) {
  LevelPrompts prompts;
  // Steps and keys pair up by index: Grab is 0 and finds "PromptGrab", Release is 1 and finds
  // "PromptRelease". LiftAndSwing is 2, past the end of the two keys, so KeyOf must give an empty
  // string rather than read beyond them.
  prompts.steps = {PromptStep::Grab, PromptStep::Release, PromptStep::LiftAndSwing};
  prompts.keys = {"PromptGrab", "PromptRelease"};  // one key short: the third step has none
  EXPECT_EQ(prompts.KeyOf(PromptStep::Grab), "PromptGrab");
  EXPECT_EQ(prompts.KeyOf(PromptStep::Release), "PromptRelease");
  EXPECT_EQ(prompts.KeyOf(PromptStep::LiftAndSwing), "");
  // LowerOntoLoad is missing from the steps themselves, the other way to have no key.
  EXPECT_EQ(prompts.KeyOf(PromptStep::LowerOntoLoad), "");
}

}  // namespace
