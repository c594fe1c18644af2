// The animator: playing states, moving on to the next, triggers, and reading a controller.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/anim/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using host::Vec2;
using host::Vec3;

// Track paths are resolved from the object that carries the animator, so "Glow" in a track leads
// to the image made here as Badge's child.
class AnimatorTest : public uitest::UiTest {
 protected:
  AnimatorTest() : canvas(MakeCanvas()) {
    badge = MakeWidget<host::Image>("Badge", canvas, Vec2(100.0f));
    glow = MakeWidget<host::Image>("Glow", badge, Vec2(50.0f));
    animator = badge->gameObject().AddComponent<host::Animator>();
  }
  host::Canvas* canvas;
  host::Image* badge;
  host::Image* glow;
  host::Animator* animator;
};

TEST_F(AnimatorTest, StatesPlayTheirKeysAndMoveOn) {
  host::Animator::State pop{"FillAnim", 0.5f, false, "Idle", {}};
  // Scale rises evenly from 0 to 1 over the state's whole 0.5 s, so the scale read from Badge
  // equals normalizedTime while the state plays.
  pop.tracks.push_back({"", host::Animator::Property::Scale, {{0.0f, {0, 0, 0, 0}, {}}, {0.5f, {1, 1, 1, 0}, {}}}});
  // Activity steps and does not blend: the 1 holds until the key at 0.3 s switches Glow off.
  pop.tracks.push_back({"Glow", host::Animator::Property::Active, {{0.0f, {1, 0, 0, 0}, {}}, {0.3f, {0, 0, 0, 0}, {}}}});
  animator->AddState(pop);
  animator->AddState({"Idle", 0.0f, false, "", {{"", host::Animator::Property::Scale, {{0.0f, {1, 1, 1, 0}, {}}}}}});
  animator->AddTrigger("Fill", "FillAnim");
  Tick();

  animator->Play("FillAnim");
  EXPECT_EQ(badge->transform().localScale(), Vec3(0.0f));  // the first pose at once
  EXPECT_EQ(animator->GetCurrentState().name, "FillAnim");
  // 15 frames of 1/60 s make 0.25 s, half of the state and still short of Glow's key at 0.3 s.
  Tick(15, 1.0f / 60.0f);
  EXPECT_NEAR(badge->transform().localScale().x, 0.5f, 1e-4f);
  EXPECT_NEAR(animator->GetCurrentState().normalizedTime, 0.5f, 1e-4f);
  EXPECT_TRUE(glow->gameObject().activeSelf());
  Tick(4, 1.0f / 60.0f);
  EXPECT_FALSE(glow->gameObject().activeSelf());  // held from its key at 0.3
  // 31 frames since Play make about 0.517 s. The one beyond the exact 30 keeps rounding in the
  // summed time from deciding whether the state has ended.
  Tick(12, 1.0f / 60.0f);
  EXPECT_EQ(animator->GetCurrentState().name, "Idle");
  EXPECT_EQ(badge->transform().localScale(), Vec3(1.0f));

  // A trigger enters its state at the next update; paused game time holds the animator.
  animator->SetTrigger("Fill");
  EXPECT_EQ(animator->GetCurrentState().name, "Idle");
  Tick();
  EXPECT_EQ(animator->GetCurrentState().name, "FillAnim");
  host::Time::SetTimeScale(0.0f);
  Tick(30);
  EXPECT_EQ(badge->transform().localScale(), Vec3(0.0f));
  // The time scale is still 0, so it is the change to unscaled time that lets 31 frames carry
  // FillAnim past its 0.5 s and on to Idle.
  animator->updateMode = host::Animator::UpdateMode::UnscaledTime;
  Tick(31);
  EXPECT_EQ(animator->GetCurrentState().name, "Idle");

  host::LogCapture log;
  animator->Play("NoSuchState");
  EXPECT_EQ(animator->GetCurrentState().name, "Idle");
  EXPECT_TRUE(log.HasFragment(host::LogLevel::Warning, "NoSuchState"));
}

TEST_F(AnimatorTest, AControllerDefinesStatesTriggersAndTheDefault) {
  badge->gameObject().AddComponent<host::CanvasGroup>();
  std::string error;
  // Keys are written as [time, value], with a plain number for alpha and an array for color and
  // position. The default is the second state listed, so starting in it can't come from list
  // order.
  ASSERT_TRUE(animator->LoadController(R"({
      "defaultState": "LoginButtonDisappear",
      "states": [
        {"name": "LoginButtonAppear", "length": 1, "tracks": [
          {"property": "alpha", "keys": [[0, 0], [1, 1]]},
          {"path": "Glow", "property": "color", "keys": [[0, [1, 0, 0, 1]]]}]},
        {"name": "LoginButtonDisappear", "length": 0.5, "loop": true, "tracks": [
          {"property": "position", "keys": [[0, [0, 0, 0]], [0.5, [100, 50, 0]]]}]}],
      "triggers": {"Appear": "LoginButtonAppear"}})",
                                      error))
      << error;
  Tick();  // starts in the default state, and its first update runs a frame of it
  EXPECT_EQ(animator->GetCurrentState().name, "LoginButtonDisappear");
  Tick(8, 1.0f / 60.0f);  // 0.15 s into a looping half second
  // The frame run by the first Tick and these 8 make 0.15 s, and 0.15 / 0.5 of the way to 100 is
  // 30.
  EXPECT_NEAR(badge->rectTransform()->anchoredPosition().x, 30.0f, 1e-3f);
  Tick(30, 1.0f / 60.0f);  // 0.65 s: looped
  EXPECT_NEAR(badge->rectTransform()->anchoredPosition().x, 30.0f, 1e-2f);

  animator->SetTrigger("Appear");
  // The first of the 31 frames only enters the state at time 0; the other 30 advance it by 0.5 s,
  // which puts alpha halfway.
  Tick(31, 1.0f / 60.0f);
  EXPECT_NEAR(badge->gameObject().GetComponent<host::CanvasGroup>()->alpha, 0.5f, 1e-4f);
  EXPECT_EQ(glow->color, host::Color(1, 0, 0, 1));
  Tick(60, 1.0f / 60.0f);
  EXPECT_TRUE(animator->GetCurrentState().finished);  // no loop, no next: holds its last pose

  // Bad controllers change nothing and say why.
  EXPECT_FALSE(animator->LoadController(R"({"states": [{"name": "A", "next": "B"}]})", error));
  EXPECT_NE(error.find("'B'"), std::string::npos);
  EXPECT_FALSE(animator->LoadController(R"({"states": [{"name": "A", "tracks": [{"property": "wobble", "keys": []}]}]})", error));
  EXPECT_FALSE(animator->LoadController("not json", error));
  // The states of the valid load outlive the three rejected ones.
  EXPECT_TRUE(animator->HasState("LoginButtonAppear"));
}

}  // namespace
