// The level clock, its bar and bonus window, the pre-level countdown and the hold-timer widget, on a
// real runtime ticked at a quarter second (a frame time that adds up exactly).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/scene/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/anim/TweenAlpha.h"
#include "engine/anim/TweenScale.h"
#include "game/BonusTimeSlider.h"
#include "game/CameraController.h"
#include "game/HoldTimerUI.h"
#include "game/TimeBarController.h"
#include "game/TimerCountdown.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/GameFixture.h"

namespace {

using host::Vec2;
using host::Vec3;

constexpr float kStep = 0.25f;  // seconds per frame in these tests

// The play screen's timer: a 400-wide bar with its bonus marker, the countdown overlay and its
// blocker, and the bonus slider; the countdown's end starts the clock as the scene wires it.
class TimerTest : public jibtest::WithGameState<uitest::UiTest> {
 protected:
  TimerTest() : canvas(MakeCanvas()) {
    timer = MakeWidget<TimeBarController>("Timer", canvas, Vec2(400.0f, 20.0f), Vec2(0.0f, 300.0f));
    bar = MakeWidget<host::Slider>("Bar", timer, Vec2(400.0f, 20.0f));
    pip = MakeRect("BonusPip", timer, Vec2(4.0f, 20.0f));
    blocker = MakeWidget<host::Image>("Blocker", canvas, Vec2(1280.0f, 720.0f));
    blocker->raycastTarget = false;
    blockerFade = blocker->gameObject().AddComponent<host::TweenAlpha>();
    blockerFade->SetEnabled(false);
    blockerFade->from = 0.0f;
    blockerFade->to = 0.6f;
    label = MakeWidget<host::Text>("Countdown", canvas, Vec2(600.0f, 100.0f));
    pop = label->gameObject().AddComponent<host::TweenScale>();
    pop->SetEnabled(false);
    pop->from = Vec3(0.0f);
    countdown = label->gameObject().AddComponent<TimerCountdown>();
    countdown->blocker = blocker;
    host::PersistentCall start;
    start.target = &timer->gameObject();
    start.typeName = "TimeBarController";
    start.methodName = "StartTime";
    countdown->countdownEndEvent.AddPersistentCall(start);
    bonus = MakeWidget<host::Slider>("BonusBar", canvas, Vec2(200.0f, 20.0f));
    bonusSlider = bonus->gameObject().AddComponent<BonusTimeSlider>();
    bonusSlider->mainTimer = timer;

    timer->countdown = countdown;
    timer->timeBar = bar;
    timer->bonusPipTransform = pip;
    timer->showPos = Vec3(0.0f, 300.0f, 0.0f);
    timer->hidePos = Vec3(0.0f, 600.0f, 0.0f);
    Tick(1, kStep);  // everything starts
  }
  ~TimerTest() override { host::Time::SetTimeScale(1.0f); }

  // Ticks whole seconds at kStep.
  void Seconds(float s) { Tick(static_cast<int>(s / kStep + 0.5f), kStep); }

  host::Canvas* canvas;
  TimeBarController* timer;
  host::Slider* bar;
  host::RectTransform* pip;
  host::Image* blocker;
  host::TweenAlpha* blockerFade;
  host::Text* label;
  host::TweenScale* pop;
  TimerCountdown* countdown;
  host::Slider* bonus;
  BonusTimeSlider* bonusSlider;
};

struct CountdownCase {
  float seconds;
  const char* text;
};
constexpr CountdownCase kAnnouncements[] = {
    // seconds   announcement
    {90.0f, "You have 1 minute and 30 seconds"},
    {120.0f, "You have 2 minutes"},
    {59.9f, "You have 59 seconds"},
    {1.0f, "You have 1 second"},
    {61.0f, "You have 1 minute and 1 second"},
    {60.0f, "You have 1 minute"},
    {45.0f, "You have 45 seconds"},
    {121.5f, "You have 2 minutes and 1 second"},
    {150.0f, "You have 2 minutes and 30 seconds"},
    {3600.0f, "You have 60 minutes"},
    {1.9f, "You have 1 second"},
    {2.0f, "You have 2 seconds"},
};

TEST_F(TimerTest, TheAnnouncementSaysTheWholeMinutesAndSeconds) {
  for (const CountdownCase& c : kAnnouncements) {
    EXPECT_EQ(TimerCountdown::Announcement(c.seconds), c.text) << c.seconds;
    // The overlay shows it half a second after the countdown starts; a new countdown replaces the last.
    countdown->StartCountdown(c.seconds);
    Tick(2, kStep);
    EXPECT_EQ(label->text, c.text) << c.seconds;
  }
}

TEST_F(TimerTest, TheCountdownBeatsASecondApartThenStartsTheClock) {
  timer->SetTimer(120.0f, 30.0f);
  timer->StartTimerFillUp();
  EXPECT_TRUE(blocker->raycastTarget) << "the controls are blocked from the first instant";
  EXPECT_TRUE(blockerFade->enabled());

  // frame (after the call) → what the overlay shows; the clock starts on frame 26 (6.5 s).
  struct Beat {
    int frame;
    const char* text;
  };
  const Beat beats[] = {{2, "You have 2 minutes"}, {10, "3"}, {14, "2"}, {18, "1"}, {22, "GO!"}};
  std::vector<std::string> shown;
  int clockFrame = 0;
  for (int frame = 1; frame <= 30; ++frame) {
    Tick(1, kStep);
    shown.push_back(label->text);
    if (!clockFrame && timer->runTime) clockFrame = frame;
  }
  for (const Beat& b : beats) {
    EXPECT_EQ(shown[b.frame - 1], b.text) << "frame " << b.frame;
    EXPECT_NE(shown[b.frame - 2], b.text) << "not yet on frame " << b.frame - 1;
  }
  EXPECT_EQ(shown[24], "GO!") << "GO! stays up until the clock starts";
  EXPECT_EQ(clockFrame, 26);
  EXPECT_FALSE(blocker->raycastTarget);
  EXPECT_FLOAT_EQ(pop->duration, 1.0f);
  EXPECT_FALSE(timer->paused);
  EXPECT_FLOAT_EQ(host::Time::timeScale(), 1.0f);
  // The clock has run since frame 27: four frames of a quarter second.
  EXPECT_FLOAT_EQ(timer->remainingGameTime, 119.0f);
}

struct PipCase {
  float maxTime, bonusTime;
  float cutoff;
  float pipX;
};
constexpr PipCase kPips[] = {
    // limit  window  cutoff  marker x on a 400-wide bar
    {120.0f, 30.0f, 90.0f, 300.0f},  // three quarters along
    {100.0f, 10.0f, 90.0f, 360.0f},
    {60.0f, 60.0f, 0.0f, 5000.0f},    // the window is the whole limit: off the bar
    {60.0f, 90.0f, -30.0f, 5000.0f},  // longer than the limit
};

TEST_F(TimerTest, TheBonusMarkerStandsWhereTheWindowCloses) {
  for (const PipCase& c : kPips) {
    timer->SetTimer(c.maxTime, c.bonusTime);
    EXPECT_FLOAT_EQ(timer->totalGameTime, c.maxTime);
    EXPECT_FLOAT_EQ(timer->remainingGameTime, c.maxTime);
    EXPECT_FLOAT_EQ(timer->bonusTimeCutoff, c.cutoff);
    EXPECT_FLOAT_EQ(pip->anchoredPosition().x, c.pipX) << c.maxTime << "/" << c.bonusTime;
    EXPECT_FLOAT_EQ(pip->anchoredPosition().y, 0.0f);
  }
}

TEST_F(TimerTest, ShowAndHideMoveTheBar) {
  timer->HideTimer();
  EXPECT_EQ(timer->timerRect->anchoredPosition(), Vec2(0.0f, 600.0f));
  timer->ShowTimer();
  EXPECT_EQ(timer->timerRect->anchoredPosition(), Vec2(0.0f, 300.0f));
}

TEST_F(TimerTest, TheBarFillsThenDrainsAndTheBonusWindowRunsOut) {
  EXPECT_FLOAT_EQ(bar->value(), 0.0f) << "an idle timer shows an empty bar";
  timer->SetTimer(120.0f, 30.0f);
  timer->StartTimerFillUp();
  Seconds(1.5f);
  EXPECT_FALSE(timer->barFilled);
  EXPECT_FLOAT_EQ(bar->value(), 0.5f);
  EXPECT_FLOAT_EQ(bonus->value(), 0.5f) << "the bonus slider fills with the bar";
  Seconds(1.5f);
  EXPECT_TRUE(timer->barFilled);
  EXPECT_FALSE(timer->startFilling);
  EXPECT_FLOAT_EQ(bar->value(), 1.0f);
  EXPECT_FLOAT_EQ(timer->remainingGameTime, 120.0f) << "the clock waits for the countdown";

  Seconds(3.5f);  // the clock starts at 6.5 s and runs from the next frame
  ASSERT_TRUE(timer->runTime);
  Seconds(15.0f);
  EXPECT_FLOAT_EQ(timer->remainingGameTime, 105.0f);
  EXPECT_FLOAT_EQ(bar->value(), 105.0f / 120.0f);
  EXPECT_FLOAT_EQ(timer->GetRemainingBonusTimeRatio(), 0.5f);
  EXPECT_FLOAT_EQ(bonus->value(), 0.5f) << "half the bonus window is left";
  Seconds(15.25f);
  EXPECT_FLOAT_EQ(timer->remainingGameTime, timer->bonusTimeCutoff - kStep);
  EXPECT_LT(timer->GetRemainingBonusTimeRatio(), 0.0f);
  EXPECT_FLOAT_EQ(bonus->value(), 0.0f) << "past the window the slider shows empty";

  // Run out: the last frame may take the clock below zero, and the bar shows empty.
  Tick(1000, 0.3f);
  EXPECT_FALSE(timer->runTime);
  EXPECT_LE(timer->remainingGameTime, 0.0f);
  EXPECT_GT(timer->remainingGameTime, -0.3f);
  EXPECT_FLOAT_EQ(bar->value(), 0.0f);
}

TEST_F(TimerTest, AnUnarmedOrWindowlessTimerReadsZeroNotNaN) {
  EXPECT_FLOAT_EQ(timer->GetRemainingTimeRatio(), 0.0f);
  timer->SetTimer(60.0f, 0.0f);
  EXPECT_FLOAT_EQ(timer->GetRemainingBonusTimeRatio(), 0.0f);
  Tick(1, kStep);
  EXPECT_FLOAT_EQ(bar->value(), 1.0f);
  EXPECT_FLOAT_EQ(bonus->value(), 0.0f);
}

TEST_F(TimerTest, PauseFreezesTheClockAndResumeRestoresTheSavedState) {
  timer->SetTimer(60.0f, 20.0f);
  timer->StartTime();
  Seconds(10.0f);
  host::Time::SetTimeScale(0.5f);  // a slowed game must come back slowed, not at 1
  Seconds(4.0f);
  EXPECT_FLOAT_EQ(timer->remainingGameTime, 48.0f);

  timer->PauseButton_OnClick();
  EXPECT_TRUE(timer->paused);
  EXPECT_FALSE(timer->runTime);
  EXPECT_FLOAT_EQ(host::Time::timeScale(), 0.0f);
  EXPECT_FALSE(timer->pauseStateOnPauseButtonPress);
  EXPECT_TRUE(timer->runTimeStatOnPauseButtonPress);
  EXPECT_FLOAT_EQ(timer->timeScaleOnPauseButtonPress, 0.5f);
  Seconds(30.0f);
  EXPECT_FLOAT_EQ(timer->remainingGameTime, 48.0f);

  timer->Unpause_OnClick();
  EXPECT_FALSE(timer->paused);
  EXPECT_TRUE(timer->runTime);
  EXPECT_FLOAT_EQ(host::Time::timeScale(), 0.5f);
  Seconds(4.0f);
  EXPECT_FLOAT_EQ(timer->remainingGameTime, 46.0f);

  // A completed level stops the clock but keeps the world moving.
  timer->PauseTimeDontChangeScale();
  EXPECT_TRUE(timer->paused);
  EXPECT_FALSE(timer->runTime);
  EXPECT_FLOAT_EQ(host::Time::timeScale(), 0.5f);
  // Pausing and resuming a stopped clock leaves it stopped.
  timer->PauseButton_OnClick();
  timer->Unpause_OnClick();
  EXPECT_TRUE(timer->paused);
  EXPECT_FALSE(timer->runTime);
  Seconds(2.0f);
  EXPECT_FLOAT_EQ(timer->remainingGameTime, 46.0f);
}

TEST_F(TimerTest, PausingDuringTheCountdownFreezesIt) {
  timer->SetTimer(30.0f, 10.0f);
  timer->StartTimerFillUp();
  Seconds(3.0f);  // half a second into "3"
  EXPECT_EQ(label->text, "3");
  timer->PauseButton_OnClick();
  Seconds(20.0f);
  EXPECT_EQ(label->text, "3");
  EXPECT_FALSE(timer->runTime);
  EXPECT_TRUE(blocker->raycastTarget);
  timer->Unpause_OnClick();
  EXPECT_FLOAT_EQ(host::Time::timeScale(), 1.0f);
  EXPECT_FALSE(timer->runTime) << "resuming during the countdown does not start the clock early";
  Seconds(0.5f);
  EXPECT_EQ(label->text, "2");
  Seconds(3.0f);
  EXPECT_TRUE(timer->runTime);
  EXPECT_FLOAT_EQ(timer->remainingGameTime, 30.0f);
}

// Two hold timers on the play screen follow points of the level through the active camera.
class HoldTimerTest : public jibtest::WithGameState<uitest::UiTest> {
 protected:
  HoldTimerTest() : canvas(MakeCanvas()) {
    host::Object* camObject = Make("PlayCam");
    cam = camObject->AddComponent<host::Camera>();
    camObject->transform().SetPosition(Vec3(0.0f, 10.0f, -20.0f));
    CameraController::currentCam = cam;
    fill = MakeWidget<host::Image>("ZoneTimer", canvas, Vec2(60.0f));
    fill->type = host::Image::ImageType::Filled;
    pop = fill->gameObject().AddComponent<host::TweenScale>();
    pop->SetEnabled(false);
    pop->from = Vec3(0.0f);
    pop->duration = 0.5f;
    hold = fill->gameObject().AddComponent<HoldTimerUI>();
    hold->timerImage = fill;
    hold->scaleTween = pop;
    Tick(1, kStep);
  }
  ~HoldTimerTest() override { CameraController::ResetCurrentCam(); }

  host::Canvas* canvas;
  host::Camera* cam;
  host::Image* fill;
  host::TweenScale* pop;
  HoldTimerUI* hold;
};

TEST_F(HoldTimerTest, ItFollowsItsPointOnScreenAndHidesWhenTheFillEnds) {
  const Vec3 zone(3.0f, 0.0f, 5.0f);
  hold->Show(zone);
  EXPECT_TRUE(hold->showing);
  EXPECT_TRUE(pop->enabled());
  EXPECT_EQ(pop->direction(), host::Tween::Direction::Forward);
  Tick(1, kStep);
  const Vec3 screen = cam->WorldToScreenPoint(zone);
  const Vec3 placed = hold->transform().position();
  EXPECT_NEAR(placed.x, screen.x, 1e-3f);
  EXPECT_NEAR(placed.y, screen.y + 20.0f, 1e-3f);
  EXPECT_EQ(placed.z, 0.0f);

  // The camera moves: so does the widget.
  cam->transform().SetPosition(Vec3(2.0f, 12.0f, -20.0f));
  Tick(1, kStep);
  EXPECT_NEAR(hold->transform().position().x, cam->WorldToScreenPoint(zone).x, 1e-3f);

  // Show while shown only moves the point: the pop-in is not replayed.
  Tick(4, kStep);
  ASSERT_FLOAT_EQ(pop->tweenFactor(), 1.0f);
  const Vec3 other(-4.0f, 1.0f, 8.0f);
  hold->Show(other);
  EXPECT_FLOAT_EQ(pop->tweenFactor(), 1.0f);
  Tick(1, kStep);
  EXPECT_NEAR(hold->transform().position().x, cam->WorldToScreenPoint(other).x, 1e-3f);

  struct FillCase {
    float value;
    bool stillShowing;
  };
  const FillCase fills[] = {{0.25f, true}, {0.99f, true}, {1.0f, false}};
  for (const FillCase& c : fills) {
    hold->SetFill(c.value);
    EXPECT_FLOAT_EQ(fill->fillAmount(), c.value);
    EXPECT_EQ(hold->showing, c.stillShowing) << c.value;
  }
  EXPECT_EQ(pop->direction(), host::Tween::Direction::Reverse);
  const Vec3 parked = hold->transform().position();
  Tick(4, kStep);
  EXPECT_FLOAT_EQ(pop->tweenFactor(), 0.0f);
  EXPECT_EQ(hold->transform().position(), parked) << "a hidden widget is not moved";

  // Empty hides too; Hide on a hidden widget does not replay the pop-out.
  hold->Show(zone);
  hold->SetFill(0.0f);
  EXPECT_FALSE(hold->showing);
  Tick(4, kStep);
  hold->Hide();
  EXPECT_FALSE(pop->enabled());
}

}  // namespace
