// The screen fader on a real runtime: black at once, fades over the given seconds on the tween's
// real-time clock, and the touch blocking that goes with it.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/ui/RawImage.h"
#include "engine/anim/TweenAlpha.h"
#include "game/FaderPanel.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/GameFixture.h"

namespace {

using host::LogLevel;
using host::Vec2;

constexpr float kStep = 1.0f / 16.0f;  // adds up exactly

// A full-screen black panel whose alpha tween runs from clear to opaque, as the scenes author it.
class FaderPanelTest : public jibtest::WithGameState<uitest::UiTest> {
 protected:
  FaderPanelTest() : canvas(MakeCanvas()) {
    image = MakeWidget<host::RawImage>("FaderPanel", canvas, Vec2(1280.0f, 720.0f));
    image->color = host::Color(0.0f, 0.0f, 0.0f, 0.0f);
    image->raycastTarget = false;
    tween = image->gameObject().AddComponent<host::TweenAlpha>();
    tween->SetEnabled(false);
    tween->from = 0.0f;
    tween->to = 1.0f;
    fader = image->gameObject().AddComponent<FaderPanel>();
    Tick(1, kStep);
  }
  ~FaderPanelTest() override { host::Time::SetTimeScale(1.0f); }

  float alpha() const { return image->color.a; }
  // Ticks whole seconds of real time.
  void Seconds(float s) { Tick(static_cast<int>(s / kStep + 0.5f), kStep); }

  host::Canvas* canvas;
  host::RawImage* image;
  host::TweenAlpha* tween;
  FaderPanel* fader;
};

TEST_F(FaderPanelTest, ItTakesItsPartsWhenItStarts) {
  EXPECT_EQ(fader->tweenAlpha.get(), tween);
  EXPECT_EQ(fader->_image.get(), image);
}

TEST_F(FaderPanelTest, SetToBlackIsOpaqueAtOnceAndFadeInClearsOverItsDuration) {
  host::LogCapture log;
  fader->SetToBlack();
  EXPECT_TRUE(log.Has(LogLevel::Info, "SetToBlack()"));
  EXPECT_EQ(image->color, host::Color(0.0f, 0.0f, 0.0f, 1.0f));
  image->raycastTarget = true;  // a scene opening on black blocks touches until it has faded in

  fader->FadeIn(1.0f);
  EXPECT_TRUE(log.Has(LogLevel::Info, "FadeIn()"));
  EXPECT_FLOAT_EQ(alpha(), 1.0f) << "the fade starts from opaque";
  Seconds(0.1875f);
  EXPECT_TRUE(image->raycastTarget) << "touches stay blocked for the first 0.2 seconds";
  Seconds(0.3125f);
  EXPECT_FLOAT_EQ(alpha(), 0.5f);
  EXPECT_FALSE(image->raycastTarget);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(alpha(), 0.0f);
  EXPECT_EQ(image->color.r, 0.0f) << "only the alpha fades";
  Seconds(1.0f);
  EXPECT_FLOAT_EQ(alpha(), 0.0f) << "it stays clear";
}

TEST_F(FaderPanelTest, FadeToBlackDarkensOverItsDurationAndCatchesTouchesAtOnce) {
  host::LogCapture log;
  fader->FadeToBlack(0.5f);
  EXPECT_TRUE(log.Has(LogLevel::Info, "FadeToBlack()"));
  EXPECT_TRUE(image->raycastTarget);
  EXPECT_FLOAT_EQ(alpha(), 0.0f);
  Seconds(0.25f);
  EXPECT_FLOAT_EQ(alpha(), 0.5f);
  Seconds(0.25f);
  EXPECT_FLOAT_EQ(alpha(), 1.0f);
  EXPECT_FALSE(tween->enabled()) << "the fade has finished";

  // Back and forth: each fade runs from its own beginning, whatever the last one left.
  fader->FadeIn(0.5f);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(alpha(), 0.0f);
  fader->FadeToBlack(1.0f);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(alpha(), 0.5f);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(alpha(), 1.0f);
}

TEST_F(FaderPanelTest, FadeToBlackLeavesAnOpaquePanelAlone) {
  fader->SetToBlack();
  image->raycastTarget = false;
  host::LogCapture log;
  fader->FadeToBlack(0.5f);
  EXPECT_FALSE(log.HasFragment(LogLevel::Info, "FadeToBlack"));
  EXPECT_FALSE(tween->enabled());
  EXPECT_FALSE(image->raycastTarget);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(alpha(), 1.0f);
}

TEST_F(FaderPanelTest, TheFadeRunsOnRealTimeButTheTouchReleaseOnScaledTime) {
  fader->SetToBlack();
  image->raycastTarget = true;
  host::Time::SetTimeScale(0.0f);
  fader->FadeIn(0.5f);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(alpha(), 0.0f) << "a paused game still fades in";
  Seconds(2.0f);
  EXPECT_TRUE(image->raycastTarget) << "no scaled time has passed";
  host::Time::SetTimeScale(1.0f);
  Seconds(0.3125f);
  EXPECT_FALSE(image->raycastTarget);
}

}  // namespace
