// The rank-up panel: old rank, ring fill, new badge, title and wage; and its place between a
// completed level and the win sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/anim/Animator.h"
#include "game/GameState.h"
#include "tests/game/LevelFixture.h"

namespace {

using leveltest::LevelTest;

// Drives the rank-up panel through a real runtime and checks what it shows at each stage. The
// fixture builds the panel from bare widgets and hands it to the level controller, so a test can
// open it directly, with the developer key, or by completing a level. The rank is static player
// data and is set before the panel opens, since the panel takes old and new rank from it. Tests
// then tick until a tween or animator state marks the stage they want. The level tests also cover
// the return to the win sequence and what gets paid.
class RankUpTest : public LevelTest {
 protected:
  RankUpTest() {
    auto* panel = MakeWidget<host::Image>("RankUpPanel", canvas, host::Vec2(1280.0f, 720.0f));
    panel->raycastTarget = false;
    ru = panel->gameObject().AddComponent<RankUpController>();
    ru->panelImage = panel;
    ru->panelAlphaTween = Disabled<host::TweenAlpha>(panel->gameObject());
    ru->pinwheelScaleTween = ScaleTween("Pinwheel", 0.5f);
    ru->windowScaleTween = ScaleTween("Window", 0.5f);
    ru->titleText = MakeWidget<host::Text>("RankTitle", panel, host::Vec2(300.0f, 40.0f));
    ru->titleScaleTween = Disabled<host::TweenScale>(ru->titleText->gameObject());
    ru->titleScaleTween->duration = 0.3f;
    ru->badgeImage = MakeWidget<host::Image>("Badge", panel, host::Vec2(100.0f));
    ring = MakeWidget<host::Image>("Ring", panel, host::Vec2(120.0f));
    ring->type = host::Image::ImageType::Filled;
    // Starts empty because reaching rank 4 leaves the fill as it finds it; a test that needs
    // another starting amount sets it before showing the panel.
    ring->SetFillAmount(0.0f);
    ru->badgeColorFillImage = ring;
    anim = ring->gameObject().AddComponent<host::Animator>();
    host::Animator::State fill;
    // The tests recognise the full-ring stage by this state name, so it has to match the one the
    // panel plays.
    fill.name = "FillAnim";
    fill.length = 0.5f;
    anim->AddState(fill);
    ru->badgeFillAnim = anim;
    ru->badgeFillScaleTween = ScaleTween("FillPop", 0.2f);
    ru->badgePulseScaleTween = ScaleTween("Pulse", 0.3f);
    ru->badgeRotationTween = Disabled<host::TweenRotation>(*Make("Turn", &panel->transform()));
    ru->wageTitleScaleTween = ScaleTween("WageTitle", 0.2f);
    ru->wageText = MakeWidget<host::Text>("Wage", panel, host::Vec2(200.0f, 40.0f));
    ru->wageNumberScaleTween = ScaleTween("WageNumber", 0.2f);
    ru->wageArrowScaleTween = ScaleTween("WageArrow", 0.2f);
    ru->nextArrowScaleTween = ScaleTween("NextArrow", 0.2f);
    // Both lists are indexed by rank, so they need an entry for every rank. The red channel
    // differs per rank (0.1 for rank 1, 0.2 for rank 2), which lets a colour comparison tell the
    // old rank from the new.
    for (int r = 0; r < PlayerData::kRanks; ++r) {
      ru->badges.push_back(leveltest::MakeSprite());
      ru->badgeColors.push_back(host::Color(0.1f * static_cast<float>(r), 0.5f, 0.5f, 1.0f));
    }
    lc->rankUpUI = ru;
  }

  // The tween starts disabled, so a later enabled() shows that the panel's routine has reached it.
  // The tests use the next arrow's tween this way as the end marker.
  host::TweenScale* ScaleTween(const char* name, float duration) {
    auto* t = Disabled<host::TweenScale>(*Make(name, &ru->transform()));
    t->duration = duration;
    return t;
  }

  // Opens the panel for `rank` and runs its show routine to the end (the next arrow shows).
  void ShowAndFinish(int rank) {
    PlayerData::currentRank = rank;
    ru->ShowRankUpPanel();
    // A failed ASSERT here returns from this helper only; the calling test carries on.
    ASSERT_TRUE(TickUntil([&] { return ru->nextArrowScaleTween->enabled(); }, 1000));
  }

  RankUpController* ru;
  host::Image* ring;
  host::Animator* anim;
};

TEST_F(RankUpTest, AnApprenticeStageOpensOnTheOldRankAndFillsOneMoreQuarter) {
  Tick();
  PlayerData::currentRank = 2;
  ru->ShowRankUpPanel();
  EXPECT_EQ(ru->titleText->text, "Helper");
  EXPECT_EQ(ru->badgeImage->sprite, ru->badges[1]);
  EXPECT_EQ(ring->color, ru->badgeColors[1]);
  // Rank 2 opens with the one quarter earned at rank 1, then fills from 0.25 to 0.5.
  EXPECT_FLOAT_EQ(ring->fillAmount(), 0.25f);
  EXPECT_FALSE(ru->panelImage->raycastTarget);
  Tick(30);  // past the first 0.4 s
  EXPECT_TRUE(ru->panelImage->raycastTarget);
  EXPECT_TRUE(ru->panelAlphaTween->enabled());

  // The ring fills to half at frame-time speed, before the badge changes.
  ASSERT_TRUE(TickUntil([&] { return ru->badgeImage->sprite == ru->badges[2]; }, 600));
  EXPECT_GE(ring->fillAmount(), 0.5f);
  // The fill moves in whole frame steps and can pass 0.5 before the badge changes, so the bound
  // allows two frames of overshoot.
  EXPECT_LT(ring->fillAmount(), 0.5f + 2.0f * jibtest::kFrame);
  ASSERT_TRUE(TickUntil([&] { return ru->nextArrowScaleTween->enabled(); }, 600));
  EXPECT_EQ(ru->titleText->text, "Hand");
  EXPECT_EQ(ru->wageText->text, "$17/hr");  // 17.25
  EXPECT_NE(anim->GetCurrentState().name, "FillAnim");
}

TEST_F(RankUpTest, ReachingJourneypersonFillsTheWholeRingAndClearsIt) {
  Tick();
  // Three quarters is what ranks 1 to 3 would have filled. The panel does not set it for rank 4,
  // so the test must.
  ring->SetFillAmount(0.75f);
  PlayerData::currentRank = 4;
  ru->ShowRankUpPanel();
  EXPECT_EQ(ru->titleText->text, "Operator");
  EXPECT_FLOAT_EQ(ring->fillAmount(), 0.75f);  // left as it is
  ASSERT_TRUE(TickUntil([&] { return anim->GetCurrentState().name == "FillAnim"; }, 600));
  // Checked as soon as the animation starts, because the ring is emptied again before the next
  // arrow shows.
  EXPECT_FLOAT_EQ(ring->fillAmount(), 1.0f);
  EXPECT_TRUE(ru->badgeFillScaleTween->enabled());
  ASSERT_TRUE(TickUntil([&] { return ru->nextArrowScaleTween->enabled(); }, 600));
  EXPECT_EQ(ru->badgeImage->sprite, ru->badges[4]);
  EXPECT_FLOAT_EQ(ring->fillAmount(), 0.0f);
  EXPECT_EQ(ru->titleText->text, "Journeyperson");
  EXPECT_EQ(ru->wageText->text, "$25/hr");
}

TEST_F(RankUpTest, RankZeroShowsItselfWithNothingToFillAndWarns) {
  Tick();
  // Must exist before the panel is shown, or the warning would go uncaptured.
  host::LogCapture log;
  PlayerData::currentRank = 0;
  ru->ShowRankUpPanel();
  EXPECT_TRUE(log.HasFragment(host::LogLevel::Warning, "rank 0"));
  // There is no rank below 0, so the opening and closing titles are the same.
  EXPECT_EQ(ru->titleText->text, "Rookie");
  EXPECT_FLOAT_EQ(ring->fillAmount(), 0.0f);
  ASSERT_TRUE(TickUntil([&] { return ru->nextArrowScaleTween->enabled(); }, 600));
  EXPECT_FLOAT_EQ(ring->fillAmount(), 0.0f);
  EXPECT_EQ(ru->titleText->text, "Rookie");
  EXPECT_EQ(ru->wageText->text, "$13/hr");  // 12.5 rounds half away from zero
}

TEST_F(RankUpTest, ReleasingRShowsThePanel) {
  Tick();
  PlayerData::currentRank = 5;
  // A player's game: the developer key does nothing.
  const std::string before = ru->titleText->text;
  rt().input().QueueKeyDown(host::Key::R);
  rt().input().QueueKeyUp(host::Key::R);
  // Long enough for an opened panel to start taking touches, so the checks below would notice one.
  Tick(60);
  EXPECT_EQ(ru->titleText->text, before);
  EXPECT_FALSE(ru->panelImage->raycastTarget);

  SetDeveloperMode(true);
  rt().input().QueueKeyDown(host::Key::R);
  rt().input().QueueKeyUp(host::Key::R);
  Tick();
  EXPECT_EQ(ru->titleText->text, "Journeyperson");
  ASSERT_TRUE(TickUntil([&] { return ru->nextArrowScaleTween->enabled(); }, 600));
  EXPECT_EQ(ru->titleText->text, "Master");
  EXPECT_EQ(ru->wageText->text, "$30/hr");
}

TEST_F(RankUpTest, HidingReversesThePanelAndLetsTouchesThrough) {
  Tick();
  ShowAndFinish(1);
  ru->HideRankUpPanel();
  // Touches pass through as soon as hiding begins, with no frame ticked, rather than when the
  // reverse tweens end.
  EXPECT_FALSE(ru->panelImage->raycastTarget);
  EXPECT_EQ(ru->panelAlphaTween->direction(), host::Tween::Direction::Reverse);
  EXPECT_EQ(ru->windowScaleTween->direction(), host::Tween::Direction::Reverse);
}

TEST_F(RankUpTest, ARankUpLevelShowsThePanelFirstAndTheWinFollowsItsReturn) {
  StartLevel("RankUp", "Level4");  // no zones: complete in the first frame
  EXPECT_FALSE(lc->running);
  EXPECT_EQ(PlayerData::currentRank, 1);
  EXPECT_TRUE(PlayerData::rankedUp);
  EXPECT_EQ(ru->titleText->text, "Rookie");
  Tick(300);
  EXPECT_EQ(title->text, "");  // the win waits for the panel's next control
  ru->HideRankUpPanel();
  lc->ReturnFromRankUp();
  EXPECT_EQ(title->text, "Great!");
  EXPECT_TRUE(winPanelTween->enabled());  // no two-second pause after the panel

  // The same level does not raise the rank twice.
  EXPECT_FALSE(PlayerData::RankUp("Level4"));

  // Pressing the panel's next control again pays nothing more.
  Tick(600);
  const std::int32_t earned = host::Prefs().GetInt(ProgressKeys::TotalEarnings());
  EXPECT_GT(earned, 0);
  lc->ReturnFromRankUp();
  Tick(600);
  EXPECT_EQ(host::Prefs().GetInt(ProgressKeys::TotalEarnings()), earned);
}

TEST_F(RankUpTest, TheDeveloperKeysPanelOverALevelInPlayPaysNothing) {
  StartLevel("Untimed", "Level1");
  ASSERT_TRUE(lc->running);
  // Set by hand while the level is still running, so the panel opens without any completion behind
  // it.
  PlayerData::currentRank = 1;
  SetDeveloperMode(true);
  rt().input().QueueKeyDown(host::Key::R);
  rt().input().QueueKeyUp(host::Key::R);
  Tick();
  ASSERT_TRUE(TickUntil([&] { return ru->nextArrowScaleTween->enabled(); }, 1000));
  ru->HideRankUpPanel();
  lc->ReturnFromRankUp();  // the panel's next control
  Tick(600);
  EXPECT_TRUE(lc->running) << "the level goes on";
  EXPECT_EQ(lc->outcome(), nullptr);
  EXPECT_EQ(title->text, "");
  // HasKey tells a value that was never written from a stored zero.
  EXPECT_FALSE(host::Prefs().HasKey(ProgressKeys::Status("Level1")));
  EXPECT_FALSE(host::Prefs().HasKey(ProgressKeys::TotalEarnings()));
}

TEST_F(RankUpTest, TheJourneypersonRingFillsAtTwiceTheFrameTime) {
  Tick();
  // An empty ring leaves room for five full steps before the fill reaches 1; at twice frame time
  // the whole ring takes half a second.
  ring->SetFillAmount(0.0f);
  PlayerData::currentRank = 4;
  ru->ShowRankUpPanel();
  // Skips the frames before the fill begins, which would measure as zero growth.
  ASSERT_TRUE(TickUntil([&] { return ring->fillAmount() > 0.0f; }, 600));
  for (int frame = 0; frame < 5; ++frame) {
    const float before = ring->fillAmount();
    Tick();
    EXPECT_NEAR(ring->fillAmount() - before, 2.0f * jibtest::kFrame, 1e-5f) << "frame " << frame;
  }
  ASSERT_TRUE(TickUntil([&] { return anim->GetCurrentState().name == "FillAnim"; }, 600));
}

TEST_F(RankUpTest, ALevelThatRaisedTheRankBeforeGoesStraightToTheWin) {
  PlayerData::currentRank = 0;
  // Uses up Level4's one promotion, so completing it below cannot raise the rank again.
  ASSERT_TRUE(PlayerData::RankUp("Level4"));
  // Left over on purpose, so the later check proves that playing the level clears the flag.
  PlayerData::rankedUp = true;
  StartLevel("RankUp", "Level4");
  // The title is written as soon as the panel opens, so an empty one means it never did.
  EXPECT_EQ(ru->titleText->text, "");
  EXPECT_FALSE(PlayerData::rankedUp);
  EXPECT_EQ(title->text, "Great!");
}

}  // namespace
