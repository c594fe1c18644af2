// The coaching prompts of the shipped first levels, played by the autopilot: each line comes up at
// the moment of the lift it speaks of, in order (once per load), in the player's language and
// naming the pad's controls for a pad player, and goes when done.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "engine/core/Object.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/physics/Collider.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "game/CraneController.h"
#include "game/DropTarget.h"
#include "game/Grabbable.h"
#include "game/Grabber.h"
#include "game/LevelController.h"
#include "game/LevelPrompts.h"
#include "game/ProgressKeys.h"
#include "game/PromptLine.h"
#include "tests/scenarios/PlaySceneFixture.h"

namespace {

struct Seen {
  std::string text;
  Autopilot::Phase phase;  // what the autopilot was doing when the line came up
  float clearance;         // metres under the hook or its load then
};

class LevelPromptsTest : public jibtest::PlaySceneTest {
 protected:
  // Plays the level with the autopilot until the result panel has counted; every change of the
  // prompt line's text, with the autopilot's phase at that moment.
  std::vector<Seen> PlayOut(const std::string& level, int language, bool pad) {
    Play(level, [&] { host::Prefs().SetInt(ProgressKeys::kLanguage, language); });
    if (pad) rt().input().QueueDeviceUsed(host::InputDevice::Gamepad);
    std::vector<Seen> seen;
    PromptLine* prompt = rt().FindObjectOfType<PromptLine>();
    EXPECT_NE(prompt, nullptr) << "the play screen has its prompt line";
    if (!prompt) return seen;
    Autopilot pilot(rt());
    const CraneController* crane = rt().FindObjectOfType<CraneController>();
    EXPECT_NE(crane, nullptr);
    if (!crane) return seen;
    std::string last;
    const bool ended = TickUntil(
        [&] {
          pilot.Step();
          const bool shown = prompt->line->activeInHierarchy();
          const std::string now = shown ? prompt->label->text : std::string();
          if (now != last) seen.push_back({now, pilot.phase(), crane->ClearanceBelow()});
          last = now;
          return lc->nextButton && lc->nextButton->interactable;
        },
        300.0f);
    EXPECT_TRUE(ended) << "the autopilot wins " << level << " (phase " << Autopilot::PhaseName(pilot.phase()) << ")";
    EXPECT_FALSE(prompt->line->activeInHierarchy()) << "no prompt over the result panel";
    return seen;
  }
};

struct PromptRun {
  const char* level;
  int language;  // the stored language index: 0 English, 1 Spanish
  bool pad;      // played on a gamepad
};

class LevelPromptsInEachLanguage : public LevelPromptsTest, public ::testing::WithParamInterface<PromptRun> {};

TEST_P(LevelPromptsInEachLanguage, TheFirstLevelPromptsEachStepOfTheLiftInOrderAtItsMoment) {
  using P = Autopilot::Phase;
  struct Line {
    const char* english;
    const char* spanish;
    const char* padEnglish;
    const char* padSpanish;
    std::vector<P> phases;  // the autopilot's phases in which the line may come up
  };
  const std::vector<Line> lines = {
      // English, Spanish; on a pad, English, Spanish; phases
      // Level1's hook starts over its barrel: it comes down while the autopilot still lines it up.
      {"Lower the hook slowly onto the barrel", "Baja el gancho despacio sobre el barril",
       "Lower the hook slowly onto the barrel (right stick)", "Baja el gancho despacio al barril (stick derecho)",
       {P::ToLoad, P::Descend}},
      {"Grab", "Engancha", "Grab: press A", "Engancha: pulsa A", {P::Descend, P::Grab}},
      {"Lift clear, then swing over the slab", "Levántalo bien y llévalo sobre la losa",
       "Lift clear (right stick), swing over the slab (left)", "Sube (stick derecho) y llévalo a la losa (izquierdo)",
       {P::Lift, P::ToZone}},
      {"Set it down gently on the slab", "Déjalo con suavidad sobre la losa",
       "Set it down gently on the slab (right stick)", "Déjalo con suavidad en la losa (stick derecho)",
       {P::ToZone, P::Lower}},
      {"Release", "Suelta", "Release: press A", "Suelta: pulsa A", {P::Lower, P::Release}},
  };
  const PromptRun run = GetParam();
  const std::vector<Seen> seen = PlayOut(run.level, run.language, run.pad);
  // Each line comes up once per load, in order, and each gives way to the next or to nothing.
  std::vector<Seen> shown;
  for (const Seen& s : seen)
    if (!s.text.empty()) shown.push_back(s);
  std::string all;
  for (const Seen& s : seen) all += "[" + s.text + " @" + Autopilot::PhaseName(s.phase) + "] ";
  ASSERT_EQ(shown.size(), lines.size() * lc->targets.size()) << "lines seen: " << all;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const Line& line = lines[i % lines.size()];
    SCOPED_TRACE(std::string(line.english) + " for load " + std::to_string(i / lines.size() + 1));
    const char* expected = run.pad ? (run.language == 0 ? line.padEnglish : line.padSpanish)
                                   : (run.language == 0 ? line.english : line.spanish);
    EXPECT_EQ(shown[i].text, expected);
    EXPECT_NE(std::find(line.phases.begin(), line.phases.end(), shown[i].phase), line.phases.end())
        << "came up while the autopilot was in " << Autopilot::PhaseName(shown[i].phase);
    if (std::string(line.english) == "Release") {
      EXPECT_LT(shown[i].clearance, 0.2f) << "only once the load is down: letting go higher drops it";
    }
  }
  EXPECT_TRUE(seen.back().text.empty()) << "the last line has gone";
}

INSTANTIATE_TEST_SUITE_P(FirstLevels, LevelPromptsInEachLanguage,
                         ::testing::Values(PromptRun{"Level1", 0, false}, PromptRun{"Level1", 1, false},
                                           PromptRun{"Level2", 0, false}, PromptRun{"Level1", 0, true},
                                           PromptRun{"Level1", 1, true}),
                         [](const auto& p) {
                           return std::string(p.param.level) + (p.param.language == 0 ? "English" : "Spanish") +
                                  (p.param.pad ? "OnAPad" : "");
                         });

}  // namespace

namespace {

TEST_F(LevelPromptsTest, EveryPromptLineFitsTheLineInEveryLanguageOnTheKeyboardAndThePad) {
  using Tavrel::Lumbrix::TLXLocalizationManager;
  for (const char* level : {"Level1", "Level2"}) {
    SCOPED_TRACE(level);
    Play(level);
    ASSERT_FALSE(HasFatalFailure());
    const host::AssetRef<host::TextAsset> file = host::Resources::LoadText("TLXLocalizationFile");
    ASSERT_TRUE(file);
    const TLXLocalizationManager::Table table = TLXLocalizationManager::ReadTable(file->text, "TLXLocalizationFile");
    const LevelPrompts* prompts = lc->levelData->gameObject().GetComponent<LevelPrompts>();
    host::Text* label = rt().FindObjectOfType<PromptLine>()->label.get();
    ASSERT_TRUE(prompts && label);
    for (const std::string& key : prompts->keys) {
      for (const std::string& variant : {key, key + PromptLine::kPadSuffix, key + PromptLine::kOffZoneSuffix}) {
        const auto texts = table.find(variant);
        if (variant.ends_with(PromptLine::kOffZoneSuffix) && texts == table.end()) continue;  // only set-down has one
        ASSERT_NE(texts, table.end()) << variant << " is in the text table";
        for (const std::string& text : texts->second) {
          label->text = text;
          // Measured unwrapped: a wrapped second line would be cut off by the line's height.
          EXPECT_LE(label->preferredWidth(), label->rectTransform()->rect().width) << "\"" << text << "\" fits on one line";
        }
      }
    }
    TearDown();
    runtime_ = std::make_unique<host::Runtime>();
  }
}

}  // namespace

namespace {

// A barrel set down on the slab's edge, too little of it on the slab to count, is told so; moved
// fully on, it is told to let go.
class SlabEdge : public LevelPromptsTest, public ::testing::WithParamInterface<float> {};

TEST_P(SlabEdge, ABarrelRestingOnTheSlabsEdgeIsToldToMoveFullyOn) {
  Play("Level1");
  ASSERT_FALSE(HasFatalFailure());
  auto* crane = rt().FindObjectOfType<CraneController>();
  auto* prompt = rt().FindObjectOfType<PromptLine>();
  ASSERT_TRUE(crane && crane->grabber && prompt);
  Grabber& grabber = *crane->grabber;
  const DropTarget& zone = *lc->targets[0];
  const host::Object& barrel = zone.neededObject->gameObject();
  host::Object* trolley = rt().Find("Trolley");
  const host::Collider* volume = zone.gameObject().GetComponent<host::Collider>();
  ASSERT_TRUE(trolley && volume);
  auto& input = rt().input();
  auto hold = [&](float trolleyAxis, float hoist) {
    input.SetAxis("Trolley", trolleyAxis);
    input.SetAxis("Pulley", hoist);
  };
  const auto line = [&] { return prompt->line->activeInHierarchy() ? prompt->label->text : std::string(); };

  hold(0, -0.5f);
  ASSERT_TRUE(TickUntil([&] { return grabber.hitAThing && !grabber.shouldHideButton; }, 40.0f));
  hold(0, 0);
  Tick(30);
  ASSERT_TRUE(host::EventSystem::Current().Click("GrabButton"));
  ASSERT_TRUE(TickUntil([&] { return grabber.holdingAThing; }, 2.0f));
  hold(0, 1);
  ASSERT_TRUE(TickUntil([&] { return barrel.transform().position().y > 4.0f; }, 20.0f));
  // By the far edge of the zone's footprint, the barrel's middle just inside it or just past it.
  const float edge = volume->bounds().center.x + volume->bounds().extents.x + GetParam();
  const auto runTo = [&](float x) {
    const float way = x > trolley->transform().position().x ? 1.0f : -1.0f;
    hold(0.25f * way, 0);
    EXPECT_TRUE(TickUntil([&] { return (trolley->transform().position().x - x) * way >= 0.0f; }, 30.0f));
    hold(0, 0);
    Tick(60 * 10);  // the swing dies down
  };
  runTo(edge);
  hold(0, -0.5f);
  ASSERT_TRUE(TickUntil([&] { return crane->ClearanceBelow() < 0.05f; }, 30.0f)) << "the barrel comes to rest";
  hold(0, 0);
  Tick(30);
  EXPECT_EQ(prompt->ReadState().overZone, GetParam() < 0.0f) << "x " << barrel.transform().position().x;
  ASSERT_FALSE(zone.neededObject->inDropZone) << "too little of it is on the slab to count";
  EXPECT_EQ(line(), "Not on the slab yet: lift a little and move it fully on");

  hold(0, 1);
  Tick(60);
  hold(0, 0);
  runTo(zone.transform().position().x);
  hold(0, -0.5f);
  ASSERT_TRUE(TickUntil([&] { return zone.neededObject->inDropZone && crane->ClearanceBelow() < 0.05f; }, 30.0f));
  hold(0, 0);
  Tick(10);
  EXPECT_EQ(line(), "Release");
  EXPECT_EQ(lc->damageDone, 0);
}

INSTANTIATE_TEST_SUITE_P(MiddleInsideOrPast, SlabEdge, ::testing::Values(-0.1f, 0.3f));

}  // namespace
